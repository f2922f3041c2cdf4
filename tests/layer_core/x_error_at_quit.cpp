// A Win32 program on the layer's own main() whose last X request fails: it
// shows a window, closes it, and leaves a request about a window that does not
// exist unanswered when WinMain returns. The error comes back while the layer
// shuts SDL down, and the program must still end with WinMain's exit code.
#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"LateError";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"LateError", L"Late error", WS_CAPTION | WS_SYSMENU, 0, 0, 200,
                                100, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 2;
    }
    ShowWindow(hwnd, SW_SHOW);
    // The layer keeps its SDL windows to itself; the only one is easy to find.
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && window == nullptr; ++id) {
        window = SDL_GetWindowFromID(id);
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        std::fprintf(stderr, "not an X11 window\n");
        return 2;
    }
    Display* display = info.info.x11.display;
    const Window gone = info.info.x11.window;
    DestroyWindow(hwnd);
    // The window is destroyed, so the server answers with BadWindow, and
    // the answer is read only after WinMain has returned.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(display, gone, False, NoEventMask, &event);
    XFlush(display);
    std::fprintf(stderr, "request sent\n");
    return 7;
}
