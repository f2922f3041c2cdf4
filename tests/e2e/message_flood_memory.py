#!/usr/bin/env python3
"""Measures what a flood from another X client costs the Linux game: with the
game stopped (SIGSTOP), N _NET_WM_PING client messages (which the game answers)
and N changes of a property of its window, then the game continued. Prints,
for each run, the game's peak resident memory (VmHWM) and the time until it
has read the flood (a click on a marked square after it is answered). A
measuring script, not a test: it asserts nothing.

usage: message_flood_memory.py GAME PROBE [N [RUNS]]   (Debian's python3, with python3-xlib)
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from Xlib import X, Xatom, display as xdisplay, protocol  # noqa: E402

from x_session import E2eFailure, Processes, XSession, run_main, status_kib  # noqa: E402


def one_run(game_path, probe, count):
    processes = Processes()
    try:
        session = XSession(processes)
        game = processes.start([game_path], env=session.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        # The probe waits for the board, which it then reads.
        window = int(session.run([probe, "wait", "20"]).strip(), 0)
        client = xdisplay.Display(session.display)
        client.set_error_handler(lambda *_: None)
        target = client.create_resource_object("window", window)
        protocols = client.intern_atom("WM_PROTOCOLS")
        ping = client.intern_atom("_NET_WM_PING")
        flooded = client.intern_atom("FLOODED_PROPERTY")
        before = status_kib(game.pid)
        os.kill(game.pid, signal.SIGSTOP)
        for number in range(count):
            target.send_event(protocol.event.ClientMessage(
                window=target, client_type=protocols, data=(32, [ping, number, window, 0, 0])),
                event_mask=X.NoEventMask)
            target.change_property(flooded, Xatom.CARDINAL, 32, [number])
            if number % 1000 == 0:
                client.flush()
        client.sync()
        os.kill(game.pid, signal.SIGCONT)
        began = time.monotonic()
        reply = session.run([probe, "reply", str(window)]).strip()
        took = time.monotonic() - began
        if game.poll() is not None:
            raise E2eFailure(f"the game ended with code {game.returncode}")
        client.close()
        return before, status_kib(game.pid), took, reply
    finally:
        processes.stop_all()


def main():
    game_path, probe = sys.argv[1:3]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    print("| run | messages and property changes | VmHWM before | VmHWM after | "
          "continued to the answered click |")
    print("|---|---|---|---|---|")
    for run in range(1, runs + 1):
        before, after, took, reply = one_run(game_path, probe, count)
        print(f"| {run} | {count:,} + {count:,} | {before / 1024:.1f} MiB | "
              f"{after / 1024:.1f} MiB | {took:.2f} s ({reply}) |", flush=True)


if __name__ == "__main__":
    run_main(main)
