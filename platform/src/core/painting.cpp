// Update regions, BeginPaint/EndPaint and the default painting.
#include "core/backend.h"
#include "core/api_boundary.h"
#include "core/painting.h"
#include "core/window_manager.h"

#include <algorithm>

namespace w32layer::core {
namespace {

// A rectangle wholly outside comes back inverted, not zeroed: {50,0,60,10} in a width of 40 gives
// {50,0,40,10}. IsEmpty recognises that by left >= right.
RECT Clip(const RECT& rect, int width, int height) {
    return RECT{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                std::min<LONG>(rect.right, width), std::min<LONG>(rect.bottom, height)};
}

bool IsEmpty(const RECT& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

// The smallest rectangle around them all: {0,0,10,10} and {20,5,30,40} give {0,0,30,40}, including
// the gap between them.
RECT Bounds(const std::vector<RECT>& rects) {
    if (rects.empty()) {
        return RECT{0, 0, 0, 0};
    }
    RECT bounds = rects.front();
    for (const RECT& rect : rects) {
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    return bounds;
}

bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// A class brush may be a system colour index plus one.
COLORREF SystemColour(std::uintptr_t index) {
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        default:
            return RGB(240, 240, 240);
    }
}

}  // namespace

// Keeps window.invalid free of empty rectangles and of any that lies inside another. Partly
// overlapping ones are both kept, not merged.
void Invalidate(Window& window, const RECT& rect, bool erase) {
    RECT clipped = Clip(rect, window.pixels.width, window.pixels.height);
    if (IsEmpty(clipped)) {
        return;
    }
    // Set before the coverage test, so a request to erase an area already held is not lost when
    // that test returns early.
    if (erase) {
        window.eraseNeeded = true;
    }
    for (const RECT& held : window.invalid) {
        if (Covers(held, clipped)) {
            return;
        }
    }
    // The reverse case: held rectangles inside the new one are now redundant and go before it is
    // added.
    std::erase_if(window.invalid, [&](const RECT& held) { return Covers(clipped, held); });
    window.invalid.push_back(clipped);
}

// Windows that are hidden or minimised are passed over but keep their update region, so they
// qualify again once shown or restored.
HWND WindowNeedingPaint() {
    for (HWND hwnd : State().creationOrder) {
        auto window = LookUpWindow(hwnd);
        if (window != nullptr && window->visible && !window->minimized &&
            !window->invalid.empty()) {
            return hwnd;
        }
    }
    return nullptr;
}

void DefaultPaint(HWND hwnd) {
    PAINTSTRUCT paint{};
    // BeginPaint is what empties the update region, and with it stops WM_PAINT from being made
    // again. EndPaint only gives back the device context.
    if (BeginPaint(hwnd, &paint) != nullptr) {
        EndPaint(hwnd, &paint);
    }
}

LRESULT DefaultEraseBackground(HWND hwnd, HDC hdc) {
    auto window = LookUpWindow(hwnd);
    // The 0 returned here reaches BeginPaint as the result of WM_ERASEBKGND and makes it set
    // fErase, leaving the erasing to the program.
    if (window == nullptr || window->windowClass->background == nullptr || hdc == nullptr) {
        return 0;
    }
    HBRUSH brush = window->windowClass->background;
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Null was ruled out above, so value is at least 1 and value - 1 cannot wrap. A class brush of
    // COLOR_WINDOW + 1 is 6, giving index 5 and white.
    bool systemColour = value <= 31;
    if (systemColour) {
        brush = CreateSolidBrush(SystemColour(value - 1));
    }
    // FillRect calls nothing of the program's, so the list stays as it is meanwhile.
    const RECT whole{0, 0, window->pixels.width, window->pixels.height};
    // The list is filled only while BeginPaint sends WM_ERASEBKGND. When the message comes from
    // elsewhere, the whole client area is filled.
    if (window->erasing.empty()) {
        FillRect(hdc, &whole, brush);
    }
    for (const RECT& area : window->erasing) {
        FillRect(hdc, &area, brush);
    }
    // Only the brush made above is deleted; a real class brush belongs to the class and is needed
    // for the next erase.
    if (systemColour) {
        DeleteObject(brush);
    }
    return 1;
}

}  // namespace w32layer::core

using namespace w32layer::core;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto window = LookUpWindow(hwnd);
        if (window == nullptr) {
            return FALSE;
        }
        Invalidate(
            *window,
            rect != nullptr ? *rect : RECT{0, 0, window->pixels.width, window->pixels.height},
            erase != FALSE);
        return TRUE;
    });
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
    auto window = LookUpWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (rect == nullptr) {
        window->invalid.clear();
    } else {
        // Whole rectangles inside the validated one leave; partial overlaps stay.
        std::erase_if(window->invalid, [&](const RECT& held) { return Covers(*rect, held); });
    }
    // With nothing left to paint, a pending erase must go too, or a later Invalidate without erase
    // would still erase.
    if (window->invalid.empty()) {
        window->eraseNeeded = false;
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    return Guarded<HDC>(nullptr, [&]() -> HDC {
        auto window = LookUpWindow(hwnd);
        if (window == nullptr || paint == nullptr) {
            return nullptr;
        }
        *paint = PAINTSTRUCT{};
        HDC hdc = GetDC(hwnd);
        paint->hdc = hdc;
        // Taken before the region is moved away on the next line; afterwards the bounds would be
        // empty.
        paint->rcPaint = Bounds(window->invalid);
        std::vector<RECT> areas = std::move(window->invalid);
        bool erase = window->eraseNeeded;
        // The region is emptied before the program's procedure runs, so anything it invalidates
        // while erasing is kept and brings another WM_PAINT.
        window->invalid.clear();
        window->eraseNeeded = false;
        if (erase && hdc != nullptr) {
            // Hands the areas to DefaultEraseBackground, which then fills just these and not the
            // whole client area.
            window->erasing = std::move(areas);
            LRESULT erased = CallProcedure(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
            // The procedure may have destroyed the window, so it is looked up again before the
            // list is cleared.
            if (auto still = LookUpWindow(hwnd)) {
                still->erasing.clear();
            }
            paint->fErase = erased == 0 ? TRUE : FALSE;
        }
        return hdc;
    });
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        // BeginPaint zeroes the structure before it fills it, so a null hdc means there is no
        // device context to release.
        if (paint == nullptr || paint->hdc == nullptr) {
            return FALSE;
        }
        ReleaseDC(hwnd, paint->hdc);
        return TRUE;
    });
}
