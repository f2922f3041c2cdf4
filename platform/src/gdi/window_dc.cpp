// Window DCs: drawing goes straight into the window's client-area pixels,
// and giving the DC back lets the backend show them.
#include "core/api_boundary.h"
#include "gdi/gdi_objects.h"

#include "core/window_pixels.h"

using namespace w32layer::gdi;
using w32layer::core::Guarded;

HDC WINAPI GetDC(HWND hwnd) {
    return Guarded<HDC>(nullptr, [&]() -> HDC {
        // A null window names the screen; drawing on it has no visible effect,
        // but bitmaps made from it have the screen's colour format.
        if (hwnd != nullptr && w32layer::WindowPixels(hwnd) == nullptr) {
            return nullptr;
        }
        auto dc = std::make_unique<Dc>();
        dc->window = true;
        dc->hwnd = hwnd;
        SetDefaults(*dc);
        return HandleAs<HDC>(Adopt(std::move(dc)));
    });
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
    return Guarded<int>(0, [&]() -> int {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr || !dc->window || dc->hwnd != hwnd) {
            return 0;
        }
        ReleaseSelections(*dc);
        Destroy(dc);
        if (hwnd != nullptr) {
            // The DC is given back either way; a present that ran short is made up by the next.
            Guarded([&] { w32layer::PresentIfDrawn(hwnd); });
        }
        return 1;
    });
}
