#!/usr/bin/env python3
"""Measures the layer's own Wayland client at rest at each output scale:

  kwin_memory.py --linux-exe build/linux/nekoflip --input-tool KWIN_INPUT \\
      --capture-tool KWIN_CAPTURE [--wayland-pointer POINTER] [--rest 5]

One headless KWin a scale (1, 1.25, 1.5 and 2: KWin tells the fractional
ones through wp_fractional_scale_v1), the game's 784 x 441 window floating
in it; with --wayland-pointer also a headless sway at scale 2, where the
window takes sway's tile. Each game is left at rest for --rest seconds once
its window shows a picture, then its peak resident memory (VmHWM), what of
it is in the window's shared-memory buffers and in anonymous memory (the
core's client and device pixels among it), and its threads are printed,
beside the device pixels one copy of the picture takes. A measure, not a
test: it exits 0 whatever the figures, 77 when no compositor can run.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import kwin_session  # noqa: E402
import wayland_session  # noqa: E402
from game_driver import WINDOW_NAME  # noqa: E402
from x_session import E2eFailure, Processes, process_status, wait_for  # noqa: E402

KWIN_SCALES = (1, 1.25, 1.5, 2)


def resident(pid):
    """Resident KiB of the process: in the window's buffers (memfd mappings), anonymous."""
    buffers = anonymous = 0
    kind = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            words = line.split()
            if "-" in words[0] and len(words) >= 5:
                path = " ".join(words[5:])
                kind = ("buffers" if path.startswith("/memfd:window-picture") else
                        "anonymous" if path in ("", "[heap]") else None)
            elif words[0] == "Rss:" and kind == "buffers":
                buffers += int(words[1])
            elif words[0] == "Rss:" and kind == "anonymous":
                anonymous += int(words[1])
    return buffers, anonymous


def measure(session, exe, rest):
    game = session.start_program([session.program(exe)], env=dict(session.env),
                                 stdout=open(os.devnull, "w"), stderr=open(os.devnull, "w"))

    def window_up():
        if game.poll() is not None:
            raise E2eFailure(f"the game ended with code {game.returncode}")
        windows = session.visible_windows(WINDOW_NAME)
        return windows[0] if len(windows) == 1 else None

    window = wait_for("the game window", window_up, 60)
    time.sleep(rest)  # at rest: what the program keeps once it has started
    size = session.window_geometry(window)[2:]
    if hasattr(session, "view"):
        # sway: the tile the window fills, beyond the game's picture.
        inner = session.view(window)[0]["window_rect"]
        size = session._device(inner["width"], inner["height"])
    fields = process_status(game.pid)
    buffers, anonymous = resident(game.pid)
    result = {"size": size, "peak_kib": int(fields["VmHWM"].split()[0]),
              "threads": int(fields["Threads"]), "buffers_kib": buffers,
              "anonymous_kib": anonymous}
    session.close_window(window)
    try:
        game.wait(30)
    except Exception:
        game.kill()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux-exe", required=True)
    parser.add_argument("--input-tool", required=True, help="the kwin_input program")
    parser.add_argument("--capture-tool", required=True, help="the kwin_capture program")
    parser.add_argument("--wayland-pointer", help="the wayland_pointer program, for sway")
    parser.add_argument("--rest", type=float, default=5.0, help="seconds at rest before reading")
    parser.add_argument("--work-dir", default=None)
    args = parser.parse_args()
    work_dir = args.work_dir or os.path.join(os.path.dirname(os.path.abspath(args.linux_exe)),
                                             "kwin_memory")
    os.makedirs(work_dir, exist_ok=True)
    results = []
    try:
        for scale in KWIN_SCALES:
            processes = Processes()
            try:
                session = kwin_session.KWinSession(processes, work_dir, args.input_tool,
                                                   args.capture_tool, args.linux_exe, scale)
                results.append((f"KWin, scale {scale:g}", measure(session, args.linux_exe,
                                                                  args.rest)))
            finally:
                processes.stop_all()
        if args.wayland_pointer:
            processes = Processes()
            try:
                session = wayland_session.SwaySession(processes, work_dir, args.wayland_pointer,
                                                      args.linux_exe, scale=2)
                session.env["WIN32_LAYER_BACKEND"] = "wayland"
                results.append(("sway, scale 2, tiled", measure(session, args.linux_exe,
                                                                 args.rest)))
            finally:
                processes.stop_all()
    except wayland_session.Unavailable as reason:
        print(f"SKIPPED: {reason}")
        return 77
    print(f"{'run':22} {'device px':>11} {'one copy':>9} {'VmHWM':>10} {'shm buffers':>12} "
          f"{'anonymous':>10} {'threads':>8}")
    for name, r in results:
        width, height = r["size"]
        copy = width * height * 4 / 2**20
        print(f"{name:22} {width:5d}x{height:<5d} {copy:5.1f} MiB {r['peak_kib'] / 1024:6.1f} MiB "
              f"{r['buffers_kib'] / 1024:8.1f} MiB {r['anonymous_kib'] / 1024:6.1f} MiB "
              f"{r['threads']:8d}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
