"""Runs the expected-positions program and groups its events by click."""

import subprocess


class Step:
    """One click and what follows it: the pending board, the reply, passes and a result."""

    def __init__(self, row, column):
        self.square = (row, column)
        self.pending = None
        self.reply = None
        self.passes = []
        self.final = None
        self.result = None
        self.opening = None

    def last_board(self):
        """The board the human clicks on next."""
        if self.opening:
            return self.opening
        if self.passes:
            return self.passes[-1]
        return self.reply or self.pending


def run(program, *args):
    result = subprocess.run([program, *args], capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise RuntimeError(f"{program} {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout.splitlines()


def opening(program):
    kind, board = run(program, "opening")[0].split(" ", 1)
    assert kind == "opening"
    return board


def parse_steps(lines):
    steps = []
    for line in lines:
        kind, _, text = line.partition(" ")
        if kind == "click":
            row, column = (int(v) for v in text.split())
            steps.append(Step(row, column))
        elif kind == "pass":
            steps[-1].passes.append(text)
        elif kind in ("pending", "reply", "final", "result", "opening"):
            setattr(steps[-1], kind, text)
        else:
            raise RuntimeError(f"unknown line from the expected program: {line}")
    return steps


def play(program, squares):
    return parse_steps(run(program, "play", *(f"{r},{c}" for r, c in squares)))


def first_marked_game(program):
    return parse_steps(run(program, "first"))


def pass_game_clicks(program, seeds=3000):
    words = run(program, "search-pass", str(seeds))[0].split()
    assert words[0] == "clicks"
    return [tuple(int(v) for v in word.split(",")) for word in words[1:]]


def counts(board):
    return board.count("H"), board.count("C")
