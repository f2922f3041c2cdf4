#!/usr/bin/env python3
"""The Linux game against X clients that send its windows what it never asked
for, in a private Xvfb. The messages, notices and property changes go through
python3-xlib.

  foreign_clients.py message-fuzz ...
      an XdndEnter that names an atom that does not exist, then, to the game
      window and later to an open pass notice too: 20,000 client messages of
      every type SDL reads (WM_PROTOCOLS, drag and drop) and of others and
      random ones, in formats 8, 16 and 32 with random data, 2,000 notices only
      the server may send, forged, and 2,000 property changes of the windows'
      properties. None is WM_DELETE_WINDOW, which closes a window as the
      window manager's close button does. The game lives through them, the box
      stays up and answers Enter, a click on a mark is answered, and a close
      from the window manager still ends the game
  foreign_clients.py box-hidden --how unmap|minimize [--window-manager M] ...
      another client unmaps the pass notice (under a window manager that
      withdraws it) or iconifies it: within 3 s it is up again, still owned by
      the game window and modal, and answers Enter; an iconified box that took
      its owner with it comes back when the owner does
  foreign_clients.py box-kept-hidden ...
      a client unmaps every box as soon as it maps: the boxes end as if
      dismissed, and within 3 s of the first unmap the game goes on and takes
      input
  foreign_clients.py key-left-down ...
      under openbox, `xdotool windowactivate --sync BOX; xdotool key --window
      BOX Return` on the pass notice: the press closes the box, and xdotool
      sends the release to the box that is gone, so the server keeps Return
      down and repeats it (should the release come before the box is gone,
      on a loaded machine, a second game's box is closed with xdotool
      keydown, which leaves Return down). Every later box of the game stays
      up through the repeats that reach it and closes only on a key or click
      made after it opened (Space, a click on OK, Space sent as xdotool sends
      keys to a window without the focus, Return released and pressed again);
      the result box shows before the new game

Each prints the figures it measured.
"""

import argparse
import os
import random
import select
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from Xlib import X, XK, Xatom, display as xdisplay, protocol  # noqa: E402

import expected  # noqa: E402
import scenario  # noqa: E402
from e2e_game import Run  # noqa: E402
from game_driver import STEP_TIMEOUT, Game  # noqa: E402
import waiting  # noqa: E402
from x_session import E2eFailure, XSession, wait_for  # noqa: E402

BACK_LIMIT_S = 3.0  # a hidden box up again, or the game taking input again
MESSAGES = 20000
NOTICES = 2000
PROPERTY_CHANGES = 2000
# The drag and drop message that ended SDL 2.26 in strcmp: format 32, version
# 5, three types, the first an atom nobody interned.
MISSING_ATOM = 0x7ED4D57B
MALFORMED_ENTER = [0, 5 << 24, MISSING_ATOM, 0, 0]
REPEATS_SEEN = 8  # auto-repeated Returns that reach a box before it is closed


def log(message):
    print(message, flush=True)


# Starting and playing ---------------------------------------------------------

def start(run, window_manager=None):
    session = XSession(run.processes, window_manager=window_manager)
    game = Game(session, "linux", run.args.linux_exe, run.reader, run.args.probe)
    game.start()
    run.wait_opening(game)
    return game


def pass_game(run):
    steps = expected.play(run.args.expected, expected.pass_game_clicks(run.args.expected))
    first = next((i for i, step in enumerate(steps) if step.passes), None)
    if first is None:
        raise E2eFailure("the searched click sequence has no pass notice")
    return steps, first


def open_pass_notice(run, game, steps, first):
    """Plays up to the click that raises the first pass notice; returns the box."""
    before = run.opening
    for step in steps[:first]:
        run.play_step(game, step, before)
        before = step.last_board()
    game.click_square(*steps[first].square)
    return game.wait_box(f"the pass notice after {steps[first].square}")


def after_first_notice(game, step, answer):
    """Answers the step's other pass notices with answer(box) and waits for the
    position after them."""
    for number in range(1, len(step.passes)):
        answer(game.wait_box(f"pass notice {number + 1} after {step.square}"))
    game.wait_board(step.passes[-1], {step.pending, step.reply, *step.passes},
                    "the computer's extra move after the pass notices")


def plays_from_opening(run, game, before):
    """Escape on the board `before` brings the opening position, and a click on a
    marked square is answered."""
    game.key("Escape")
    game.wait_board(run.opening, {before}, "the opening position after Escape")
    step = expected.first_marked_game(run.args.expected)[0]
    began = time.monotonic()
    run.play_step(game, step, run.opening)
    log(f"a click on {step.square} was answered in {time.monotonic() - began:.2f} s")


def close_normally(game):
    code = game.close()
    if code != 0:
        raise E2eFailure(f"exit code {code} after the window manager's close, want 0")


def check_alive(game, what):
    if game.process.poll() is not None:
        raise E2eFailure(f"the game ended with code {game.process.returncode} {what}")


def button_centre(session, box):
    """The middle of the box's OK button, from its layout: 88 x 26 pixels, 11
    from the right edge, in the middle of the 49-pixel strip along the bottom."""
    x, y, width, height = session.window_geometry(box)
    return x + width - 11 - 44, y + height - 49 + 24


# A client of our own ---------------------------------------------------------

class Client:
    """A connection of our own to the display, deaf to the errors that requests
    about windows going away bring."""

    def __init__(self, session):
        self.display = xdisplay.Display(session.display)
        self.display.set_error_handler(lambda *_: None)
        self.root = self.display.screen().root

    def window(self, wid):
        return self.display.create_resource_object("window", wid)

    def atom(self, name):
        return self.display.intern_atom(name)

    def events(self, timeout):
        """Events that arrive within timeout seconds (stretched under load, as
        every wait's), as they come."""
        deadline = waiting.Deadline(timeout)
        while True:
            while self.display.pending_events():
                yield self.display.next_event()
            if deadline.expired():
                return
            select.select([self.display.fileno()], [], [], min(deadline.remaining(), 0.5))

    def close(self):
        self.display.close()


# message-fuzz ----------------------------------------------------------------

class Fuzzer(Client):
    def __init__(self, session, seed):
        super().__init__(session)
        self.random = random.Random(seed)
        a = self.atom
        self.delete_window = a("WM_DELETE_WINDOW")
        self.hidden = a("_NET_WM_STATE_HIDDEN")
        self.protocols = a("WM_PROTOCOLS")
        self.protocol_atoms = [a("_NET_WM_PING"), a("WM_TAKE_FOCUS"), a("WM_SAVE_YOURSELF")]
        self.drag_and_drop = [a(name) for name in (
            "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished")]
        self.others = [a(name) for name in (
            "_NET_WM_STATE", "_XEMBED", "_NET_ACTIVE_WINDOW", "_NET_WM_MOVERESIZE",
            "WM_CHANGE_STATE", "_NET_CLOSE_WINDOW", "_NET_REQUEST_FRAME_EXTENTS",
            "_SDL_WAKEUP", "MANAGER", "_XIM_PROTOCOL")]
        self.targets = [a(name) for name in (
            "text/uri-list", "text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "TEXT",
            "TARGETS", "XdndActionCopy", "PRIMARY", "XdndSelection", "_NET_WM_STATE_MODAL",
            "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
            "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_FOCUSED", "_NET_WM_STATE_SKIP_TASKBAR")]
        # Properties SDL or the layer read, and others; not the names, by which
        # the test finds the windows.
        self.properties = [a(name) for name in (
            "_NET_WM_STATE", "_NET_FRAME_EXTENTS", "XKLAVIER_STATE", "_NET_WM_USER_TIME",
            "WM_PROTOCOLS", "WM_NORMAL_HINTS", "WM_HINTS", "WM_TRANSIENT_FOR", "WM_STATE",
            "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE", "_NET_WM_ICON", "_NET_WM_PID",
            "XdndAware", "XdndTypeList", "PRIMARY", "_ICC_PROFILE", "_XEMBED_INFO",
            "_W32LAYER_TIMESTAMP")] + [a(f"FUZZED_PROPERTY_{n}") for n in range(8)]
        self.types = [Xatom.ATOM, Xatom.CARDINAL, Xatom.INTEGER, Xatom.STRING, Xatom.WINDOW,
                      a("UTF8_STRING"), a("WM_STATE"), a("FUZZED_TYPE")]
        # A drag source of our own with a type list of every kind.
        self.source = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.source_id = self.source.id
        self.sent = {"messages": 0, "notices": 0, "properties": 0}

    def some_atom(self):
        r = self.random.random()
        if r < 0.25:
            return MISSING_ATOM + self.random.randrange(1000)  # never interned
        if r < 0.3:
            return 0
        if r < 0.6:
            return self.random.choice(self.targets)
        return self.random.randrange(1, 600)  # whatever the server has at that number

    def some_window(self, ours):
        r = self.random.random()
        if r < 0.4:
            return self.random.choice(ours)
        if r < 0.6:
            return self.source_id
        if r < 0.75:
            return self.root.id
        if r < 0.85:
            return 0
        return self.random.randrange(1, 1 << 29)  # most likely nobody's

    def words(self, fmt):
        count = {8: 20, 16: 10, 32: 5}[fmt]
        return [self.random.randrange(1 << fmt) for _ in range(count)]

    def message(self, ours):
        """One client message for one of our windows: (window, type, format, data)."""
        r = self.random.random()
        fmt = 32
        if r < 0.3:
            kind = self.random.choice(self.drag_and_drop)
            data = [self.some_window(ours),
                    (self.random.randrange(8) << 24) | self.random.randrange(2),
                    self.some_atom(), self.some_atom(), self.some_atom()]
        elif r < 0.5:
            kind = self.protocols
            data = [self.random.choice(self.protocol_atoms + [self.some_atom()]),
                    self.random.randrange(1 << 32), self.some_window(ours), 0, 0]
        elif r < 0.8:
            kind = self.random.choice(self.others)
            data = [self.random.randrange(4), self.some_atom(), self.some_atom(),
                    self.random.randrange(3), self.random.randrange(1 << 32)]
        else:
            kind = self.some_atom()
            data = self.words(32)
        if self.random.random() < 0.2:
            fmt = self.random.choice((8, 16))
            data = self.words(fmt)
        if fmt == 32 and kind == self.protocols and data[0] == self.delete_window:
            data[0] = self.protocol_atoms[0]  # a real close would end the game
        window = self.random.choice(ours)
        # Now and then the message names another window than the one it goes to.
        named = self.some_window(ours) if self.random.random() < 0.1 else window
        return window, named, kind, fmt, data

    def send_message(self, window, named, kind, fmt, data):
        event = protocol.event.ClientMessage(window=self.window(named), client_type=kind,
                                             data=(fmt, data))
        self.window(window).send_event(event, event_mask=X.NoEventMask)
        self.sent["messages"] += 1

    def notice(self, ours):
        """A notice only the server may send, forged, to one of our windows."""
        window = self.random.choice(ours)
        named = self.some_window(ours)
        r = self.random.random()
        if r < 0.35:
            event = protocol.event.PropertyNotify(
                window=self.window(named), atom=self.some_atom(),
                time=self.random.randrange(1 << 32), state=self.random.randrange(2))
        elif r < 0.55:
            event = protocol.event.SelectionNotify(
                time=0, requestor=self.window(self.random.choice(ours)),
                selection=self.random.choice([self.atom("PRIMARY"), self.atom("XdndSelection")]),
                target=self.some_atom(), property=self.random.choice([0, self.atom("PRIMARY")]))
        elif r < 0.7:
            target = self.window(window)
            event = protocol.event.DestroyNotify(event=target, window=target)
        elif r < 0.8:
            target = self.window(window)
            event = protocol.event.UnmapNotify(event=target, window=target, from_configure=0)
        elif r < 0.9:
            target = self.window(window)
            event = protocol.event.MapNotify(event=target, window=target, override=0)
        else:
            event = protocol.event.MappingNotify(request=self.random.randrange(3),
                                                 first_keycode=self.random.randrange(256),
                                                 count=self.random.randrange(256))
        self.window(window).send_event(event, event_mask=X.NoEventMask)
        self.sent["notices"] += 1

    def property_change(self, ours):
        window = self.window(self.random.choice(ours))
        prop = self.random.choice(self.properties)
        if self.random.random() < 0.1:
            window.delete_property(prop)
            self.sent["properties"] += 1
            return
        fmt = self.random.choice((8, 16, 32))
        kind = self.random.choice(self.types)
        count = self.random.randrange(17) if self.random.random() < 0.9 else \
            self.random.randrange(1, 1500)
        if fmt == 8:
            data = bytes(self.random.randrange(256) for _ in range(count))
        elif fmt == 32 and kind == Xatom.ATOM:
            data = [self.some_atom() for _ in range(count)]
        elif fmt == 32 and self.random.random() < 0.5:
            data = [self.random.randrange(64) for _ in range(count)]  # a believable frame
        else:
            data = [self.random.randrange(1 << fmt) for _ in range(count)]
        if fmt == 32 and not isinstance(data, bytes):
            data = [v if v != self.hidden else 0 for v in data]  # hidden means minimised
        mode = self.random.choice((X.PropModeReplace, X.PropModeReplace, X.PropModePrepend,
                                   X.PropModeAppend))
        window.change_property(prop, kind, fmt, data, mode)
        self.sent["properties"] += 1

    def source_types(self):
        """The drag source's type list, of a random format and atoms that may not exist."""
        fmt = self.random.choice((8, 16, 32))
        count = self.random.randrange(40)
        data = bytes(self.random.randrange(256) for _ in range(count)) if fmt == 8 else \
            [self.some_atom() % (1 << fmt) for _ in range(count)]
        self.source.change_property(self.atom("XdndTypeList"), Xatom.ATOM, fmt, data)

    def burst(self, ours, messages, notices, properties):
        """The three kinds mixed in a random order; returns the seconds it took."""
        began = time.monotonic()
        plan = ["m"] * messages + ["n"] * notices + ["p"] * properties
        self.random.shuffle(plan)
        for number, kind in enumerate(plan):
            if kind == "m":
                self.send_message(*self.message(ours))
            elif kind == "n":
                self.notice(ours)
            else:
                self.property_change(ours)
            if number % 500 == 0:
                self.source_types()
                self.display.flush()
        self.display.sync()
        return time.monotonic() - began


def message_fuzz(run):
    seed = int(os.environ.get("NEKOFLIP_FUZZ_SEED", time.time_ns() % 1000000007))
    log(f"seed {seed} (NEKOFLIP_FUZZ_SEED repeats a run)")
    steps, first = pass_game(run)
    game = start(run)
    fuzzer = Fuzzer(game.session, seed)
    fuzzer.send_message(game.window, game.window, fuzzer.atom("XdndEnter"), 32, MALFORMED_ENTER)
    fuzzer.display.sync()
    took = fuzzer.burst([game.window], MESSAGES // 2, NOTICES // 2, PROPERTY_CHANGES // 2)
    log(f"game window at the opening: the malformed XdndEnter, then {fuzzer.sent} in "
        f"{took:.1f} s")
    check_alive(game, "after the messages to the game window")
    box = open_pass_notice(run, game, steps, first)
    before = dict(fuzzer.sent)
    took = fuzzer.burst([game.window, box], MESSAGES // 2, NOTICES // 2, PROPERTY_CHANGES // 2)
    log(f"game window and pass notice: {({k: fuzzer.sent[k] - before[k] for k in before})} "
        f"in {took:.1f} s")
    check_alive(game, "after the messages to the game window and its box")
    if box not in game.boxes():
        raise E2eFailure("the pass notice went away under the messages")
    fuzzer.close()
    log(f"in all: the malformed XdndEnter and {fuzzer.sent}")
    game.dismiss_box(box)
    after_first_notice(game, steps[first], game.dismiss_box)
    plays_from_opening(run, game, steps[first].passes[-1])
    close_normally(game)
    log("the window manager's close (WM_DELETE_WINDOW) still ended the game, code 0")


# box-hidden, box-kept-hidden ---------------------------------------------------

class MapWatch(Client):
    """Map and unmap notices of one window, as another client sees them."""

    def __init__(self, session, window):
        super().__init__(session)
        self.id = window
        self.window(window).change_attributes(event_mask=X.StructureNotifyMask)
        self.display.sync()

    def wait(self, kind, timeout, what):
        for event in self.events(timeout):
            if event.type == kind and event.window.id == self.id:
                return time.monotonic()
        raise E2eFailure(f"timed out waiting for {what} ({timeout:g} s at full speed, "
                         f"stretched under load)")


def viewable(session, window):
    out = session.run(["xwininfo", "-id", str(window)], check=False)
    return "IsViewable" in out


def check_still_a_modal_box(game, box, what):
    session = game.session
    owner = [int(v, 16) for v in session.property(box, "WM_TRANSIENT_FOR")]
    if owner != [game.window]:
        raise E2eFailure(f"{what}: the box names {owner} as its owner, want {game.window}")
    if not session.window_manager:
        return
    # A box shown again after a withdrawal says it is modal again, and the window
    # manager then writes its state anew: wait for that, not for a fixed moment.
    try:
        wait_for(f"{what}: the box's state to say it is modal again",
                 lambda: "_NET_WM_STATE_MODAL" in session.property(box, "_NET_WM_STATE"),
                 STEP_TIMEOUT)
    except E2eFailure:
        raise E2eFailure(f"{what}: the box is no longer modal: "
                         f"{session.property(box, '_NET_WM_STATE')}")


def box_hidden(run, how, window_manager):
    steps, first = pass_game(run)
    game = start(run, window_manager)
    session = game.session
    box = open_pass_notice(run, game, steps, first)
    watch = MapWatch(session, box)
    what = f"a pass notice {'unmapped' if how == 'unmap' else 'iconified'} by another client" + \
        (f" under {window_manager}" if window_manager else " without a window manager")
    session.run(["xdotool", "windowunmap" if how == "unmap" else "windowminimize", str(box)])
    hidden = watch.wait(X.UnmapNotify, STEP_TIMEOUT, f"{what} to be unmapped")
    since = hidden
    # Window managers that iconify an owner with its box (openbox) leave the
    # box to come back with its owner.
    if how == "minimize" and wait_for(
            f"{what}: the box back, or the game window iconified with it",
            lambda: "owner" if not viewable(session, game.window) else viewable(session, box),
            STEP_TIMEOUT) == "owner":
        log(f"{what}: the window manager iconified the game window with it")
        session.run(["xdotool", "windowactivate", str(game.window)], check=False)
        since = time.monotonic()
        what += ", its owner restored"
    back = watch.wait(X.MapNotify, BACK_LIMIT_S, f"{what} to be mapped again")
    wait_for(f"{what} to be on the screen again",
             lambda: viewable(session, box) and box in game.boxes(),
             BACK_LIMIT_S)
    log(f"{what}: mapped again {back - since:.3f} s after it went"
        f"{' (after its owner came back)' if since != hidden else ''}")
    watch.close()
    check_still_a_modal_box(game, box, what)
    game.dismiss_box(box)
    after_first_notice(game, steps[first], game.dismiss_box)
    plays_from_opening(run, game, steps[first].passes[-1])
    close_normally(game)


class Unmapper(threading.Thread):
    """Unmaps every window but the game's as soon as it maps (without a window
    manager: the top-level windows are the root's children)."""

    def __init__(self, session, game_window, first):
        super().__init__(daemon=True)
        self.client = Client(session)
        self.game_window = game_window
        self.first = first
        self.client.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.client.display.sync()
        self.unmapped = 0
        self.stopping = threading.Event()

    def unmap(self, window):
        self.client.window(window).unmap()
        self.client.display.flush()
        self.unmapped += 1

    def run(self):
        self.unmap(self.first)
        while not self.stopping.is_set():
            for event in self.client.events(0.1):
                if event.type == X.MapNotify and event.window.id != self.game_window:
                    self.unmap(event.window.id)

    def stop(self):
        self.stopping.set()
        self.join(10)
        self.client.close()


def box_kept_hidden(run):
    steps, first = pass_game(run)
    step = steps[first]
    game = start(run)
    box = open_pass_notice(run, game, steps, first)
    unmapper = Unmapper(game.session, game.window, box)
    began = time.monotonic()
    unmapper.start()

    def goes_on():
        check_alive(game, "while its boxes were unmapped")
        return game.reader.board(game.client_image()) == step.passes[-1]

    try:
        wait_for("the game to go on past its pass notices, each unmapped as it mapped",
                 goes_on, BACK_LIMIT_S)
        took = time.monotonic() - began
    finally:
        unmapper.stop()
    log(f"{len(step.passes)} pass notices unmapped {unmapper.unmapped} times in all; "
        f"{took:.2f} s after the first unmap the game showed the position after them")
    if game.boxes():
        raise E2eFailure(f"boxes {game.boxes()} still up after they ended")
    plays_from_opening(run, game, step.passes[-1])
    close_normally(game)


# key-left-down -----------------------------------------------------------------

class KeyWatch(Client):
    """Key presses that reach a window, as another client hears them: core
    events, which every client that asks for them gets (a client asking for
    XInput 2 events on a window would take its core events from the game)."""

    def __init__(self, session):
        super().__init__(session)
        self.return_code = self.display.keysym_to_keycode(XK.XK_Return)

    def send_space(self, window):
        """Space pressed and released as xdotool's key --window sends them to a
        window without the focus: through XSendEvent, with no time."""
        code = self.display.keysym_to_keycode(XK.XK_space)
        target = self.window(window)
        for kind in (protocol.event.KeyPress, protocol.event.KeyRelease):
            event = kind(time=X.CurrentTime, root=self.root, window=target, child=X.NONE,
                         root_x=1, root_y=1, event_x=1, event_y=1, state=0, detail=code,
                         same_screen=1)
            target.send_event(event, event_mask=X.KeyPressMask, propagate=True)
        self.display.sync()

    def held(self):
        keys = self.display.query_keymap()
        return bool(keys[self.return_code // 8] & (1 << (self.return_code % 8)))

    def repeats_into(self, windows, count, timeout, still_up):
        """Waits until `count` presses of Return reached the windows (a box, and
        its owner, whose keys go to the box), checking still_up() as they come.
        With Return held down all along, every press is an auto-repeat."""
        for window in windows:
            self.window(window).change_attributes(event_mask=X.KeyPressMask)
        self.display.sync()
        seen = 0
        deadline = waiting.Deadline(timeout)
        while seen < count:
            for event in self.events(0.05):
                if event.type == X.KeyPress and event.window.id in windows and \
                        event.detail == self.return_code:
                    if not self.held():
                        raise E2eFailure("the server let Return up while its repeats were "
                                         "counted")
                    seen += 1
            still_up()
            deadline.saw(seen)
            if seen < count and deadline.expired():
                raise E2eFailure(f"{seen} of {count} auto-repeated Returns reached the windows "
                                 f"{windows}: {deadline.account('the rest')}")
        return seen


def key_left_down(run):
    steps, first = pass_game(run)
    # On a loaded machine xdotool's release can reach the server before the box
    # is gone, leaving Return up; a second game then has its box closed with
    # `xdotool keydown Return`, which leaves it down for certain. The boxes
    # after meet the same either way: Return held since before they opened.
    for how in (["key", "--window"], ["keydown"]):
        game = start(run, "openbox")
        session = game.session
        box = open_pass_notice(run, game, steps, first)
        keys = KeyWatch(session)
        session.run(["xdotool", "windowactivate", "--sync", str(box)])
        argv = ["xdotool", *how, *([str(box)] if "--window" in how else []), "Return"]
        sent = subprocess.run(argv, env=session.env, capture_output=True, text=True, timeout=30)
        wait_for("the pass notice to close on the Return", lambda: box not in game.boxes(),
                 STEP_TIMEOUT)
        said = sent.stderr.strip().splitlines()[0] if sent.stderr.strip() else "no error"
        if keys.held():
            log(f"{' '.join(argv)}: code {sent.returncode} ({said}); the box closed and the "
                f"server keeps Return down, repeating")
            break
        log(f"{' '.join(argv)}: code {sent.returncode} ({said}); the box closed, but the "
            f"server has Return up again")
        keys.close()
        run.processes.stop(game.process)
    else:
        raise E2eFailure("the server has Return up again after xdotool keydown: the case this "
                         "test is about did not come about")
    closers = ["space", "click", "sent space", "return"]
    answered = []

    def answer(kind, step, announced):
        box = game.wait_box(f"the {kind} box after {step.square}")
        opened = time.monotonic()

        def still_up():
            if box not in game.boxes():
                raise E2eFailure(f"the {kind} box after {step.square} closed "
                                 f"{time.monotonic() - opened:.2f} s after it showed, on "
                                 f"Return repeats from a press made before it opened")

        keys.repeats_into([box, game.window], REPEATS_SEEN, STEP_TIMEOUT, still_up)
        how = closers[len(answered) % len(closers)]
        if how == "click":
            session.click(*button_centre(session, box))
        elif how == "space":
            session.key("space")
        elif how == "sent space":
            keys.send_space(box)
        else:
            session.run(["xdotool", "keyup", "Return"])
            session.key("Return")
        wait_for(f"the {kind} box to close on {how}", lambda: box not in game.boxes(),
                 STEP_TIMEOUT)
        if how != "return":
            # The server repeats the key pressed last: Return, pressed again
            # while it is down, repeats again.
            session.run(["xdotool", "keydown", "Return"])
        answered.append(f"{kind}: up {time.monotonic() - opened:.2f} s, {REPEATS_SEEN} "
                        f"repeats, closed on {how}")

    before = steps[first].passes[0]
    # The rest of the first pass notice's step, then the rest of the game.
    for number in range(1, len(steps[first].passes)):
        answer("pass", steps[first], before)
    game.wait_board(steps[first].passes[-1],
                    {steps[first].pending, steps[first].reply, *steps[first].passes},
                    "the computer's extra move after the pass notices")
    before = steps[first].last_board()
    for step in steps[first + 1:]:
        scenario.play_step(game, step, before, answer)
        before = step.last_board()
    for line in answered:
        log(f"  {line}")
    if not any(line.startswith("result") for line in answered):
        raise E2eFailure("the game ended without a result box")
    if keys.held():
        session.run(["xdotool", "keyup", "Return"])
    keys.close()
    step = expected.first_marked_game(run.args.expected)[0]
    run.play_step(game, step, run.opening)
    log(f"a click on {step.square} of the new game was answered")
    close_normally(game)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command",
                        choices=["message-fuzz", "box-hidden", "box-kept-hidden", "key-left-down"])
    parser.add_argument("--how", choices=["unmap", "minimize"], default="unmap")
    parser.add_argument("--window-manager")
    parser.add_argument("--linux-exe", required=True)
    parser.add_argument("--expected", required=True, help="the e2e_expected program")
    parser.add_argument("--probe", required=True, help="the nekoflip_x11_probe program")
    parser.add_argument("--human-bmp", required=True)
    parser.add_argument("--computer-bmp", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()
    args.windows_exe = None
    args.desktop_scale = None
    run = Run(args)
    try:
        if args.command == "message-fuzz":
            message_fuzz(run)
        elif args.command == "box-hidden":
            box_hidden(run, args.how, args.window_manager)
        elif args.command == "box-kept-hidden":
            box_kept_hidden(run)
        else:
            key_left_down(run)
    except E2eFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        return 1
    finally:
        run.processes.stop_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
