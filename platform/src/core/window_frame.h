// Windows 10's default frame metrics at 96 DPI, which decide how much of a
// window's outer size is left for the client area.
#pragma once

#include <windows.h>

namespace w32layer::core {

struct FrameInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline FrameInsets FrameFor(DWORD style) {
    // A sizing border is SM_CXSIZEFRAME + SM_CXPADDEDBORDER = 4 + 4 pixels; a fixed
    // dialog frame 3 + 4; a thin border 1. The caption adds SM_CYCAPTION = 23.
    int border = 0;
    if ((style & WS_THICKFRAME) != 0) {
        border = 8;
    } else if ((style & WS_DLGFRAME) != 0) {
        border = 7;
    } else if ((style & WS_BORDER) != 0) {
        border = 1;
    }
    FrameInsets insets{border, border, border, border};
    if ((style & WS_CAPTION) == WS_CAPTION) {
        insets.top += 23;
    }
    return insets;
}

// The largest outer size a window of this style may have, WM_GETMINMAXINFO's
// default maximum tracking size: its display plus its frame.
SIZE MaximumTrackSize(HWND hwnd, DWORD style);

}  // namespace w32layer::core
