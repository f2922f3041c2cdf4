#!/usr/bin/env python3
"""Input that waits while the game is stopped: the memory it costs and the reply after it.

For each run: the Linux game in a private Xvfb, stopped (SIGSTOP) once it
shows the board; then, through XTest, MOTIONS pointer motions right of the
board with KEY_PRESSES key presses and their releases among them, and a
click on a marked square; then continued (SIGCONT). Printed per run and as
medians: the game's peak resident memory (VmHWM) before the stop and after
the reply, its resident memory after the reply, and the time from the
continue to the computer's reply on the screen.

A measuring script, not a test: the figures depend on the machine.
The game runs on the build tree's private fonts and home (test-env/).

usage: flood_measure.py [--build build/linux] [--runs 3] [MOTIONS [KEY_PRESSES]]
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x_session import E2eFailure, Processes, XSession, run_main, status_kib  # noqa: E402


def private_environment(build, session):
    test_env = os.path.join(build, "test-env")
    home = os.path.join(test_env, "home")
    env = dict(session.env, FONTCONFIG_FILE=os.path.join(test_env, "fonts.conf"), HOME=home,
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"))
    env.pop("FONTCONFIG_PATH", None)
    return env


def one_run(build, motions, key_presses):
    processes = Processes()
    try:
        session = XSession(processes)
        env = private_environment(build, session)
        game = processes.start([os.path.join(build, "nekoflip")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        helper = processes.start(
            [os.path.join(build, "tests", "e2e", "e2e_input_burst"), str(motions),
             str(key_presses), "motions"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if helper.stdout.readline().strip() != "board":
            raise E2eFailure(f"no board shown: {helper.stderr.read().strip()}")
        before = status_kib(game.pid)
        os.kill(game.pid, signal.SIGSTOP)
        if helper.stdout.readline().strip() != "sent":
            os.kill(game.pid, signal.SIGCONT)
            raise E2eFailure(f"the flood was not sent: {helper.stderr.read().strip()}")
        continued = time.monotonic()
        os.kill(game.pid, signal.SIGCONT)
        try:
            out, err = helper.communicate(timeout=180)
        except subprocess.TimeoutExpired:
            raise E2eFailure("the helper did not finish within 180 s") from None
        fields = dict(item.split("=") for item in out.split() if "=" in item)
        if helper.returncode != 0 or "reply_monotonic_s" not in fields:
            raise E2eFailure(f"no reply to the click: {err.strip()}")
        if game.poll() is not None:
            raise E2eFailure(f"the game ended (code {game.returncode})")
        figures = {
            "before_mib": before / 1024,
            "peak_mib": status_kib(game.pid) / 1024,
            "resident_mib": status_kib(game.pid, "VmRSS") / 1024,
            "reply_ms": (float(fields["reply_monotonic_s"]) - continued) * 1000,
            # The helper counts every event it sent, a key press with its release as two.
            "motions": int(fields["burst_events"]) - 2 * int(fields["key_presses"]),
            "key_presses": fields["key_presses"],
            "burst_ms": fields["burst_ms"],
        }
        return figures
    finally:
        processes.stop_all()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("motions", nargs="?", type=int, default=200000)
    parser.add_argument("key_presses", nargs="?", type=int, default=100000)
    parser.add_argument("--build", default="build/linux")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    results = []
    for run in range(1, args.runs + 1):
        figures = one_run(args.build, args.motions, args.key_presses)
        results.append(figures)
        print(f"run {run}: motions={figures['motions']} key_presses={figures['key_presses']} "
              f"burst_ms={figures['burst_ms']} VmHWM {figures['before_mib']:.1f} -> "
              f"{figures['peak_mib']:.1f} MiB, VmRSS after {figures['resident_mib']:.1f} MiB, "
              f"reply {figures['reply_ms']:.0f} ms after SIGCONT", flush=True)
    print(f"median of {len(results)}: VmHWM "
          f"{statistics.median(r['peak_mib'] for r in results):.1f} MiB, reply "
          f"{statistics.median(r['reply_ms'] for r in results):.0f} ms after SIGCONT")


if __name__ == "__main__":
    run_main(main)
