// Floods the game's window with pointer motion and keys through XTest, then
// clicks a marked square and waits for the computer's reply:
//   e2e_flood_input MOTIONS KEY_PRESSES
// waits for the game's window to show the board with marks and prints
// "board" (a caller may stop the game now); sends MOTIONS pointer motions
// right of the board, where nothing plays, with KEY_PRESSES presses of keys
// other than Escape spread evenly among them, each with its release; then
// the click on the first marked square, and prints
//   sent motions=M key_presses=K burst_ms=B
// (a caller that stopped the game lets it go on now). Once the reply is on
// the screen it prints
//   reply monotonic_s=T
// with T on the system's monotonic clock (CLOCK_MONOTONIC, which Python's
// time.monotonic() reads too). Exits 1 when no reply shows within 120 s.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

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

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MOTIONS KEY_PRESSES\n", argv[0]);
        return 2;
    }
    const long motions = std::strtol(argv[1], nullptr, 10);
    const long keyPresses = std::strtol(argv[2], nullptr, 10);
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

    Window window = 0;
    ShownBoard before;
    const Clock::time_point waitStart = Clock::now();
    while (before.Marks().empty()) {
        if (MillisecondsSince(waitStart) > 30'000) {
            std::fprintf(stderr, "no game window with marks within 30 s\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = window != 0 ? window : FindGameWindow(display, DefaultRootWindow(display), 784);
        if (window != 0) {
            before = ReadShownBoard(display, window);
            if (!before.gameFrame) {
                before = ShownBoard{};
            }
        }
    }
    std::printf("board\n");
    std::fflush(stdout);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    const int screen = DefaultScreen(display);

    const KeyCode keys[] = {XKeysymToKeycode(display, XK_a), XKeysymToKeycode(display, XK_space),
                            XKeysymToKeycode(display, XK_Return),
                            XKeysymToKeycode(display, XK_Left)};
    const Clock::time_point burstStart = Clock::now();
    long moved = 0, pressed = 0;
    while (moved < motions || pressed < keyPresses) {
        if (pressed < keyPresses && (moved >= motions || pressed * motions <= moved * keyPresses)) {
            const KeyCode key = keys[pressed % 4];
            XTestFakeKeyEvent(display, key, True, CurrentTime);
            XTestFakeKeyEvent(display, key, False, CurrentTime);
            ++pressed;
        } else {
            // Every motion to a new place, so the server merges none of them.
            XTestFakeMotionEvent(display, screen, left + 450 + static_cast<int>(moved % 320),
                                 top + 10 + static_cast<int>((moved / 320) % 420), CurrentTime);
            ++moved;
        }
        if ((moved + pressed) % 500 == 0) {
            XFlush(display);
        }
    }
    const int square = before.Marks().front();
    XTestFakeMotionEvent(display, screen, left + SquareCentreX(square % 8),
                         top + SquareCentreY(square / 8), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::printf("sent motions=%ld key_presses=%ld burst_ms=%.0f\n", moved, pressed,
                MillisecondsSince(burstStart));
    std::fflush(stdout);

    const Clock::time_point sent = Clock::now();
    while (MillisecondsSince(sent) < 120'000) {
        const ShownBoard now = ReadShownBoard(display, window);
        if (now.ok && now.IsDisc(square)) {
            int added = 0;
            for (int i = 0; i < 64; ++i) {
                added += !before.IsDisc(i) && now.IsDisc(i) ? 1 : 0;
            }
            // The human's disc and the computer's: the reply is on the screen.
            if (added >= 2 && !now.Marks().empty()) {
                timespec at{};
                clock_gettime(CLOCK_MONOTONIC, &at);
                std::printf("reply monotonic_s=%.4f\n",
                            static_cast<double>(at.tv_sec) + at.tv_nsec / 1e9);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fprintf(stderr, "no reply within 120 s of the click\n");
    return 1;
}
