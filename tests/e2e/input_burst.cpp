// Floods the game's window with input through XTest and then plays a move:
//   e2e_input_burst POINTER_EVENTS KEY_PRESSES [motions]
// waits for the game's window to show the board with marks, sends
// POINTER_EVENTS pointer events (moves and left clicks off the board; with
// "motions", moves alone, each to a new place, so the server merges none) and
// KEY_PRESSES presses of keys other than Escape, each with its release, spread
// evenly among them, as fast as the server takes them; then clicks the first
// marked square and waits for the computer's reply to be presented. Prints
// "board" once it has read the board, "sent" once the click is sent, then
//   burst_events=N key_presses=K burst_ms=B reply_ms=R reply_monotonic_s=T
// with R counted from the end of the burst (the click comes right after it)
// and T the reply's time on CLOCK_MONOTONIC (Python's time.monotonic()).
// Exits 1 when no reply shows within 30 s.
//   e2e_input_burst clicks N X Y
// sends N left clicks at screen position (X, Y) as fast as the server takes
// them and exits; prints clicks=N burst_ms=B.
//
// The board is read with the tests' frame reader (tests/support).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "x11_board.h"
#include "x11_game_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

// N clicks at (x, y), flushed every thousand events.
int SendClicks(Display* display, long clicks, int x, int y) {
    const Clock::time_point start = Clock::now();
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    for (long i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        if (i % 500 == 499) {
            XFlush(display);
        }
    }
    XSync(display, False);
    std::printf("clicks=%ld burst_ms=%.0f\n", clicks, MillisecondsSince(start));
    return 0;
}

int main(int argc, char** argv) {
    const bool clicks = argc == 5 && std::strcmp(argv[1], "clicks") == 0;
    const bool motionsOnly = argc == 4 && std::strcmp(argv[3], "motions") == 0;
    if (argc != 3 && !clicks && !motionsOnly) {
        std::fprintf(stderr, "usage: %s POINTER_EVENTS KEY_PRESSES [motions] | clicks N X Y\n",
                     argv[0]);
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTest extension\n");
        return 1;
    }
    if (clicks) {
        return SendClicks(display, std::strtol(argv[2], nullptr, 10),
                          static_cast<int>(std::strtol(argv[3], nullptr, 10)),
                          static_cast<int>(std::strtol(argv[4], nullptr, 10)));
    }
    const long events = std::strtol(argv[1], nullptr, 10);
    const long keyPresses = std::strtol(argv[2], nullptr, 10);

    // The game's window with the opening marks.
    Window window = 0;
    ShownBoard before;
    const Clock::time_point waitStart = Clock::now();
    while (before.Marks().empty()) {
        if (MillisecondsSince(waitStart) > 30'000) {
            std::fprintf(stderr, "no game window with marks within 30 s\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = window != 0 ? window
                             : FindGameWindow(display, DefaultRootWindow(display), kClientWidth);
        if (window != 0) {
            before = ReadShownBoard(display, window);
            if (!before.gameFrame) {
                before = ShownBoard{};
            }
        }
    }
    std::printf("board\n");  // a caller may stop the game now
    std::fflush(stdout);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    const int screen = DefaultScreen(display);

    // The burst: right of the board, where clicks play nothing; no Escape.
    const KeyCode keys[] = {XKeysymToKeycode(display, XK_a), XKeysymToKeycode(display, XK_space),
                            XKeysymToKeycode(display, XK_Return),
                            XKeysymToKeycode(display, XK_Left)};
    unsigned seed = 20261222;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    // The pointer goes right of the board, short of the client area's right edge.
    const int offBoard = BoardEnd() + 24;
    const int across = kClientWidth - 14 - offBoard;
    const Clock::time_point burstStart = Clock::now();
    long sent = 0, pointer = 0, pressed = 0;
    while (pointer < events || pressed < keyPresses) {
        if (pressed < keyPresses &&
            (pointer >= events || pressed * events <= pointer * keyPresses)) {
            const KeyCode key = keys[next() % 4];
            XTestFakeKeyEvent(display, key, True, CurrentTime);
            XTestFakeKeyEvent(display, key, False, CurrentTime);
            sent += 2;
            ++pressed;
        } else {
            const int x = left + offBoard +
                          static_cast<int>(motionsOnly ? pointer % across : next() % across);
            const int y =
                top + 10 + static_cast<int>(motionsOnly ? (pointer / across) % 420 : next() % 420);
            XTestFakeMotionEvent(display, screen, x, y, CurrentTime);
            // Every fourth move is followed by a click there.
            const int added = !motionsOnly && pointer % 4 == 3 ? 3 : 1;
            if (added == 3) {
                XTestFakeButtonEvent(display, 1, True, CurrentTime);
                XTestFakeButtonEvent(display, 1, False, CurrentTime);
            }
            sent += added;
            pointer += added;
        }
        if (sent % 1000 < 3) {
            XFlush(display);
        }
    }
    XSync(display, False);
    const double burstMs = MillisecondsSince(burstStart);

    // The move, and the computer's reply on the screen.
    const Clock::time_point burstEnd = Clock::now();
    const int square = before.Marks().front();
    XTestFakeMotionEvent(display, screen, left + SquareCentreX(square % 8),
                         top + SquareCentreY(square / 8), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::printf("sent\n");  // a caller that stopped the game lets it go on now
    std::fflush(stdout);
    while (MillisecondsSince(burstEnd) < 30'000) {
        const ShownBoard now = ReadShownBoard(display, window);
        if (now.ok && now.IsDisc(square)) {
            int added = 0;
            for (int i = 0; i < 64; ++i) {
                added += !before.IsDisc(i) && now.IsDisc(i) ? 1 : 0;
            }
            if (added >= 2 && !now.Marks().empty()) {
                timespec at{};
                clock_gettime(CLOCK_MONOTONIC, &at);
                std::printf(
                    "burst_events=%ld key_presses=%ld burst_ms=%.0f reply_ms=%.1f "
                    "reply_monotonic_s=%.4f\n",
                    sent, pressed, burstMs, MillisecondsSince(burstEnd),
                    static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fprintf(stderr,
                 "burst_events=%ld key_presses=%ld burst_ms=%.0f: no reply within 30 s of the "
                 "burst\n",
                 sent, pressed, burstMs);
    return 1;
}
