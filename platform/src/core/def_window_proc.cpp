// The default window procedure: creation goes ahead, closing destroys the
// window, painting erases with the class background and validates.
#include "core/api_boundary.h"
#include "core/painting.h"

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
            default:
                return 0;
        }
    });
}
