#!/usr/bin/env python3
"""A burst of X input, then a move: the Linux game must answer.

Starts the game in a private Xvfb, has the burst helper send the events
through XTest (pointer moves and clicks off the board, and presses of keys
other than Escape among them) and click a marked square, and checks that the
computer's reply is on the screen within 5 s of the burst's end, stretched by
as much as the machine is slower than an unloaded one (as every wait of these
runs is, tests/support/waiting.py). This is a liveness bound, not a speed
target: the measured time is printed.

With --stopped the game is stopped (SIGSTOP) while the burst and the click
are sent and continued after: it then reads them all at once, and the click
at their end must not be lost.

usage: input_burst.py GAME BURST_HELPER [POINTER_EVENTS [KEY_PRESSES [--stopped]]]
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x_session import E2eFailure, Processes, XSession, run_main, status_kib, wait_for  # noqa: E402
import waiting  # noqa: E402

LIMIT_MS = 5000  # at full speed


def least_share_until_exit(process, what, timeout):
    """Waits for the process to end, measuring this process's processor share
    meanwhile; returns the least share seen."""
    least = waiting.processor_share()
    deadline = waiting.Deadline(timeout)
    while process.poll() is None:
        if deadline.expired():
            raise E2eFailure(deadline.account(what))
        least = min(least, waiting.processor_share())
        time.sleep(waiting.SAMPLE_EVERY)
    return least


def main():
    game_path, helper = sys.argv[1], sys.argv[2]
    events = sys.argv[3] if len(sys.argv) > 3 else "100000"
    key_presses = sys.argv[4] if len(sys.argv) > 4 else "100000"
    stopped = "--stopped" in sys.argv[5:]
    processes = Processes()
    session = XSession(processes)
    game = processes.start([game_path], env=session.env, stdout=subprocess.DEVNULL)
    wait_for("the game's window", lambda: session.visible_windows("^Nekoflip$"), 20)
    helper_run = processes.start([helper, events, key_presses], env=session.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    read = helper_run.stdout.readline()
    if stopped and read.strip() == "board":
        # The game reads nothing while the burst and the click come, and then
        # finds them all waiting at once.
        os.kill(game.pid, signal.SIGSTOP)
    first = helper_run.stdout.readline()
    if stopped:
        os.kill(game.pid, signal.SIGCONT)
    share = least_share_until_exit(helper_run, "the burst helper to finish", 120)
    out, err = helper_run.communicate()
    print(out.strip())
    if helper_run.returncode != 0 or read.strip() != "board" or first.strip() != "sent":
        raise E2eFailure(f"the burst helper failed: {err.strip()}")
    fields = dict(item.split("=") for item in out.split())
    if game.poll() is not None:
        raise E2eFailure(f"the game ended (code {game.returncode}) during the burst")
    print(f"the game's peak resident memory: {status_kib(game.pid) / 1024:.1f} MiB")
    limit = LIMIT_MS * waiting.slowness_setting() / share
    print(f"this process had as little as {share:.0%} of a processor: the reply's bound is "
          f"{limit:.0f} ms")
    if float(fields["reply_ms"]) > limit:
        raise E2eFailure(f"the reply came {fields['reply_ms']} ms after the burst, "
                         f"over {limit:.0f} ms")
    processes.stop(game)


if __name__ == "__main__":
    run_main(main)
