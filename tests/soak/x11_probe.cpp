// Looks at the game's window on an X display, for the valgrind run, the
// end-to-end runs and the measuring script:
//   nekoflip_x11_probe launch PROGRAM [ARG...]
//       starts PROGRAM and prints, once its window shows the board's green,
//       "first_picture_ms=M first_frame_ms=N pid=P window=W": M when the window
//       first showed anything of its own (the class background's gray or the
//       board), N when it showed the first frame; the program keeps running.
//   nekoflip_x11_probe wait SECONDS      prints the window once it shows the board
//   nekoflip_x11_probe marks WINDOW      prints "row column" of every marked square
//   nekoflip_x11_probe reply WINDOW      clicks the first marked square (with
//       xdotool) and prints "reply_ms=N": from the click to the first picture
//       with the computer's answer and the human's new marks
//   nekoflip_x11_probe close WINDOW      asks the window to close, as a close button does
//   nekoflip_x11_probe maximize WINDOW   asks the window manager to maximise it, as a
//       task bar's menu does (_NET_WM_STATE)
//   nekoflip_x11_probe xsettings DPI     an XSETTINGS manager for the screen with
//       Xft/DPI set to DPI, as a desktop's settings daemon runs one; prints
//       "ready" once it owns the selection and serves until it is stopped
// The board is read with the tests' frame reader, which knows the geometry,
// the colours and the disc pictures.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "x11_board.h"
#include "x11_game_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kClassGray = 0x808080;  // the window class's background brush

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Windows come and go while the tree is walked; a vanished one is no error.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

Display* Open() {
    XSetErrorHandler(IgnoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        std::exit(1);
    }
    return display;
}

Window ParseWindow(const char* text) {
    char* end = nullptr;
    const Window window = std::strtoul(text, &end, 0);
    if (*end != '\0' || window == 0) {
        std::fprintf(stderr, "not a window id: %s\n", text);
        std::exit(2);
    }
    return window;
}

// Waits for a game window that shows the board's green; 0 after the time
// limit or once `child` (when not 0) has ended. When firstPictureMs is given,
// it gets the time at which the window first showed its gray or green.
Window WaitForFrame(Display* display, Clock::time_point start, double limitMs, pid_t child,
                    double* firstPictureMs = nullptr) {
    for (;;) {
        int status = 0;
        if (child != 0 && waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before it showed a frame\n");
            return 0;
        }
        if (MillisecondsSince(start) > limitMs) {
            std::fprintf(stderr, "no frame within %.0f s\n", limitMs / 1000);
            return 0;
        }
        const Window window =
            FindGameWindow(display, DefaultRootWindow(display), BoardEnd(), child);
        if (window != 0) {
            const ShownBoard picture = ReadShownBoard(display, window);
            if (firstPictureMs != nullptr && *firstPictureMs < 0 && picture.ok &&
                (picture.corner == kClassGray || picture.gameFrame)) {
                *firstPictureMs = MillisecondsSince(start);
            }
            if (picture.ok && picture.gameFrame) {
                return window;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

int Launch(char** argv) {
    Display* display = Open();
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The program's output goes to standard error, so a caller that reads
        // this probe's output to its end does not wait for the program too.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[0], argv);
        std::perror("exec");
        _exit(127);
    }
    double firstPictureMs = -1;
    const Window window = WaitForFrame(display, start, 60'000, child, &firstPictureMs);
    if (window == 0) {
        return 1;
    }
    const double firstFrameMs = MillisecondsSince(start);
    std::printf("first_picture_ms=%.1f first_frame_ms=%.1f pid=%d window=0x%lx\n",
                firstPictureMs < 0 ? firstFrameMs : firstPictureMs, firstFrameMs,
                static_cast<int>(child), window);
    return 0;
}

int Wait(double seconds) {
    Display* display = Open();
    const Window window = WaitForFrame(display, Clock::now(), seconds * 1000, 0);
    if (window == 0) {
        return 1;
    }
    std::printf("0x%lx\n", window);
    return 0;
}

int PrintMarks(Window window) {
    Display* display = Open();
    const ShownBoard picture = ReadShownBoard(display, window);
    if (!picture.ok) {
        std::fprintf(stderr, "cannot read the window\n");
        return 1;
    }
    for (int square : picture.Marks()) {
        std::printf("%d %d\n", square / 8, square % 8);
    }
    return 0;
}

int Reply(Window window) {
    Display* display = Open();
    const ShownBoard before = ReadShownBoard(display, window);
    const std::vector<int> marks = before.Marks();
    if (marks.empty()) {
        std::fprintf(stderr, "no marked square to click\n");
        return 1;
    }
    const int square = marks.front();
    const std::string click = "xdotool mousemove --window " + std::to_string(window) + " " +
                              std::to_string(SquareCentreX(square % 8)) + " " +
                              std::to_string(SquareCentreY(square / 8)) + " click 1";
    const Clock::time_point start = Clock::now();
    if (std::system(click.c_str()) != 0) {
        std::fprintf(stderr, "xdotool failed\n");
        return 1;
    }
    // The reply has been presented once the clicked square shows a disc and
    // some other square has changed too (the computer's disc), with marks back.
    bool sawHumanMove = false;
    while (MillisecondsSince(start) < 30'000) {
        const ShownBoard now = ReadShownBoard(display, window);
        if (now.ok && now.IsDisc(square)) {
            sawHumanMove = true;
            int changed = 0;
            for (int i = 0; i < 64; ++i) {
                changed += (!before.IsDisc(i) && now.IsDisc(i)) ? 1 : 0;
            }
            if (changed >= 2 && !now.Marks().empty()) {
                std::printf("reply_ms=%.1f\n", MillisecondsSince(start));
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fprintf(stderr,
                 sawHumanMove ? "the computer's reply never showed\n" : "the click never showed\n");
    return 1;
}

int Close(Window window) {
    Display* display = Open();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

int Maximize(Window window) {
    Display* display = Open();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 2;  // from a pager or task bar, which the user drives
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

// The settings property: LSB first, serial 0, one integer setting.
std::vector<unsigned char> XsettingsWithDpi(long dpi) {
    std::vector<unsigned char> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    const std::string name = "Xft/DPI";
    bytes.insert(bytes.end(), {0, 0, static_cast<unsigned char>(name.size()), 0});
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);                       // the name padded to four bytes
    bytes.insert(bytes.end(), {0, 0, 0, 0});  // last-change serial
    const auto value = static_cast<std::uint32_t>(dpi * 1024);
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
    return bytes;
}

int Xsettings(long dpi) {
    Display* display = Open();
    const int screen = DefaultScreen(display);
    const Window owner =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const std::vector<unsigned char> bytes = XsettingsWithDpi(dpi);
    XChangeProperty(display, owner, settings, settings, 8, PropModeReplace, bytes.data(),
                    static_cast<int>(bytes.size()));
    const std::string selection = "_XSETTINGS_S" + std::to_string(screen);
    XSetSelectionOwner(display, XInternAtom(display, selection.c_str(), False), owner, CurrentTime);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "launch" && argc > 2) {
        return Launch(argv + 2);
    }
    if (command == "wait" && argc == 3) {
        return Wait(std::strtod(argv[2], nullptr));
    }
    if (command == "marks" && argc == 3) {
        return PrintMarks(ParseWindow(argv[2]));
    }
    if (command == "reply" && argc == 3) {
        return Reply(ParseWindow(argv[2]));
    }
    if (command == "close" && argc == 3) {
        return Close(ParseWindow(argv[2]));
    }
    if (command == "maximize" && argc == 3) {
        return Maximize(ParseWindow(argv[2]));
    }
    if (command == "xsettings" && argc == 3) {
        return Xsettings(std::strtol(argv[2], nullptr, 10));
    }
    std::fprintf(stderr,
                 "usage: %s launch PROGRAM [ARG...] | wait SECONDS | marks WINDOW | reply WINDOW | "
                 "close WINDOW | maximize WINDOW | xsettings DPI\n",
                 argv[0]);
    return 2;
}
