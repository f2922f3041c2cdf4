// Memory DCs and the state every DC carries.
#include "core/api_boundary.h"
#include "gdi/gdi_objects.h"

using namespace w32layer::gdi;
using w32layer::core::Guarded;

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    return Guarded<HDC>(nullptr, [&]() -> HDC {
        // A null handle is accepted and a live DC of either kind will do; a non-null handle that
        // names no live DC is refused. Nothing is taken from the DC passed in, so the new one
        // starts with the plain defaults.
        if (hdc != nullptr && FindDc(hdc) == nullptr) {
            return nullptr;
        }
        auto dc = std::make_unique<Dc>();
        SetDefaults(*dc);
        return HandleAs<HDC>(Adopt(std::move(dc)));
    });
}

// Lets go of the selected objects; they stay alive for their owners.
BOOL WINAPI DeleteDC(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || dc->window) {
        return FALSE;
    }
    // Has to come before Destroy, which frees the DC along with the pointers that say what it
    // holds.
    ReleaseSelections(*dc);
    Destroy(dc);
    return TRUE;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
    Dc* dc = FindDc(hdc);
    // An unknown mode changes nothing and returns 0, the same answer a bad handle gets.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) {
        return 0;
    }
    int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc == nullptr ? 0 : dc->bkMode;
}

namespace {

// One of the colours a DC carries, set to `color` (its low 24 bits), giving
// back the one it replaces; CLR_INVALID for a handle that names no DC.
COLORREF ReplaceColor(HDC hdc, COLORREF Dc::*field, COLORREF color) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    const COLORREF previous = dc->*field;
    dc->*field = color & 0x00FFFFFFu;
    return previous;
}

COLORREF ColorOf(HDC hdc, COLORREF Dc::*field) {
    const Dc* dc = FindDc(hdc);
    return dc == nullptr ? CLR_INVALID : dc->*field;
}

}  // namespace

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    return ReplaceColor(hdc, &Dc::bkColor, color);
}

COLORREF WINAPI GetBkColor(HDC hdc) {
    return ColorOf(hdc, &Dc::bkColor);
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    return ReplaceColor(hdc, &Dc::textColor, color);
}

COLORREF WINAPI GetTextColor(HDC hdc) {
    return ColorOf(hdc, &Dc::textColor);
}
