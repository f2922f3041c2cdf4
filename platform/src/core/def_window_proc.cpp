// The default window procedure: creation goes ahead, closing destroys the
// window, painting erases with the class background and validates.
#include "core/api_boundary.h"
#include "core/painting.h"

#define SC_CLOSE 0xF060

using w32layer::core::Guarded;

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        (void)lParam;
        switch (message) {
            case WM_NCCREATE:
                return TRUE;
            case WM_CLOSE:
                DestroyWindow(hwnd);
                return 0;
            case WM_PAINT:
                w32layer::core::DefaultPaint(hwnd);
                return 0;
            case WM_ERASEBKGND:
                return w32layer::core::DefaultEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
            case WM_SYSCOMMAND:
                if ((wParam & 0xFFF0) == SC_CLOSE) {
                    SendMessageW(hwnd, WM_CLOSE, 0, 0);
                }
                return 0;
            default:
                return 0;
        }
    });
}
