"""The game's scenarios, written once for every driver: the game on X or
Wayland (game_driver.Game) and in the browser (web_game.Run).

A driver gives
  click_square(row, column)        a click in the middle of the square;
  escape()                         the Escape key, to the game;
  wait_board(want, allowed, what)  waits until the board shows `want`, with only
                                   boards in `allowed` (or `want`) on the way.
How a box is checked and closed is the caller's: answer(kind, step, announced)
waits for the box of `kind` ("pass" or "result") that follows `step` while the
board shows `announced`, checks it and closes it.
"""

import expected
from x_session import E2eFailure


def game_steps(program, which):
    """The clicks of a whole game from the expected program and what comes of each:
    the first marked square every move ("first"), or the searched sequence that
    meets a pass notice ("pass"). The game must end in a result."""
    if which == "first":
        steps = expected.first_marked_game(program)
    else:
        steps = expected.play(program, expected.pass_game_clicks(program))
        if not any(step.passes for step in steps):
            raise E2eFailure("the searched click sequence has no pass notice")
    if not steps or not steps[-1].result:
        raise E2eFailure("the expected game has no result")
    return steps


def play_step(driver, step, before, answer):
    """Clicks the step's square and follows everything the expected program says
    comes of it: the reply, each pass notice and the computer's extra moves, the
    result box and the new game after it. Returns the number of boxes answered."""
    driver.click_square(*step.square)
    shown = {before, step.pending}
    if step.reply and not step.passes and not step.result:
        driver.wait_board(step.reply, shown, f"the reply to {step.square}")
        return 0
    if step.reply:
        shown.add(step.reply)
    announced = step.reply
    for board in step.passes:
        answer("pass", step, announced)
        shown.add(board)
        announced = board
    # When a result box follows at once, the frame that raises it is not shown
    # before the box; the last extra move before the human's turn must show.
    if step.passes and not step.result:
        driver.wait_board(step.passes[-1], shown, f"the computer's extra move after the pass "
                          f"notice that followed {step.square}")
    if step.result:
        answer("result", step, step.final)
        driver.wait_board(step.opening, shown | {step.final}, f"the new game after {step.result}")
    return len(step.passes) + (1 if step.result else 0)


def play_game(driver, steps, opening, answer, after=lambda number, step: None):
    """Plays the steps from the opening position, calling after(number, step) once
    each has come to rest; returns the number of boxes answered."""
    before = opening
    boxes = 0
    for number, step in enumerate(steps):
        boxes += play_step(driver, step, before, answer)
        after(number, step)
        before = step.last_board()
    return boxes


def no_box(kind, step, announced):
    """The answer where no box may come."""
    raise E2eFailure(f"a {kind} box after {step.square}, where none may come")


def first_moves(driver, steps, opening, after):
    """The first moves from the opening, each checked by after(number, step) once
    the reply shows; Escape then brings the opening back at once, and the new
    game answers the first click as the first game did."""
    play_game(driver, steps, opening, no_box, after)
    driver.escape()
    driver.wait_board(opening, {steps[-1].last_board()}, "the opening position after Escape")
    play_step(driver, steps[0], opening, no_box)
