// A message box as a real window: caption, symbol, text and one OK button,
// laid out like Windows 10's box at 96 DPI and drawn with the layer's GDI.
#include "core/layer_state.h"
#include "core/program_instance.h"
#include "core/window_events.h"
#include "core/window_frame.h"
#include "gdi/draw_icon.h"
#include "shared/text_lines.h"

#include <algorithm>
#include <string>
#include <vector>

namespace w32layer::core {
namespace {

constexpr wchar_t kBoxClass[] = L"#32770";  // the dialog class's own name
constexpr int kMargin = 24;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kStripHeight = 49;
constexpr COLORREF kPanel = RGB(255, 255, 255);
constexpr COLORREF kStrip = RGB(240, 240, 240);
constexpr COLORREF kAccent = RGB(0, 120, 215);

// Passing the height negated asks the font mapper for characters of that height, rather than a
// whole cell with its internal leading. Callers pass a positive number.
HFONT MessageFont(int height, int weight) {
    return CreateFontW(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
}

// A box's fonts, made once for its measuring and all its paints: a font
// costs a trip to the font mapper.
struct BoxFonts {
    HFONT text = nullptr;
    HFONT glyph = nullptr;  // the symbol's letter; none for a box without one
    BoxFonts() = default;
    // A copy would hold the same two handles, and both destructors would delete them.
    BoxFonts(const BoxFonts&) = delete;
    BoxFonts& operator=(const BoxFonts&) = delete;
    ~BoxFonts() {
        DeleteObject(text);
        DeleteObject(glyph);
    }
};

// Lives on the stack of ShowMessageBoxWindow for as long as the box is open. Both rectangles are
// in client coordinates, fixed once before the window is created; after that only the handle and
// the two flags change.
struct Box {
    HWND hwnd = nullptr;
    BoxFonts fonts;
    std::vector<std::wstring> lines;
    UINT icon = 0;
    int lineHeight = 16;
    RECT text{};
    RECT button{};
    bool pressed = false;
    bool done = false;
};

// The boxes now open, not owned. There can be several, since a message dispatched by one box's
// loop may open another.
std::vector<Box*> g_open;

// While CreateWindowExW runs, the box's hwnd is still null, so messages sent during creation find
// no box here and BoxProcedure hands them to DefWindowProcW, whose TRUE for WM_NCCREATE lets
// creation go ahead.
Box* BoxOf(HWND hwnd) {
    for (Box* box : g_open) {
        if (box->hwnd == hwnd) {
            return box;
        }
    }
    return nullptr;
}

void FillRectWith(HDC hdc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT area{left, top, right, bottom};
    FillRect(hdc, &area, brush);
    DeleteObject(brush);
}

// Puts the old font back but leaves its text colour and background mode set on the DC, so a caller
// that draws text afterwards sets its own.
void DrawCentredGlyph(HDC hdc, HFONT font, const RECT& area, const wchar_t* glyph,
                      COLORREF colour) {
    HGDIOBJ old = SelectObject(hdc, font);
    SetTextColor(hdc, colour);
    SetBkMode(hdc, TRANSPARENT);
    RECT cell = area;
    DrawTextW(hdc, glyph, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    SelectObject(hdc, old);
}

void DrawSymbol(HDC hdc, HFONT font, UINT icon, int left, int top) {
    RECT area{left, top, left + kIconSize, top + kIconSize};
    if (icon == MB_ICONWARNING) {
        // The shared icon's triangle, smooth at whatever scale the box is shown.
        gdi::DrawSharedIcon(hdc, LoadIconW(nullptr, IDI_WARNING), left, top, kIconSize);
        // The triangle is wider towards its base, so the mark sits lower: taking 6 off the top of
        // the 32 pixel cell moves its centre down by 3.
        area.top += 6;
        DrawCentredGlyph(hdc, font, area, L"!", RGB(0, 0, 0));
        return;
    }
    COLORREF fill = icon == MB_ICONERROR ? RGB(232, 17, 35) : kAccent;
    HBRUSH brush = CreateSolidBrush(fill);
    // The pen has the fill's colour, so the disc shows no separate outline.
    HPEN pen = CreatePen(PS_SOLID, 1, fill);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    Ellipse(hdc, area.left, area.top, area.right, area.bottom);
    // The DC must let go of the brush and pen before they are deleted, as GDI objects are not to
    // be deleted while selected.
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    const wchar_t* glyph = icon == MB_ICONERROR ? L"\u00D7" : icon == MB_ICONQUESTION ? L"?" : L"i";
    DrawCentredGlyph(hdc, font, area, glyph, RGB(255, 255, 255));
}

void Paint(Box& box) {
    PAINTSTRUCT paint{};
    HDC hdc = BeginPaint(box.hwnd, &paint);
    if (hdc == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(box.hwnd, &client);
    const int stripTop = client.bottom - kStripHeight;
    FillRectWith(hdc, 0, 0, client.right, stripTop, kPanel);
    FillRectWith(hdc, 0, stripTop, client.right, client.bottom, kStrip);
    if (box.icon != 0) {
        DrawSymbol(hdc, box.fonts.glyph, box.icon, kMargin, kMargin + 2);
    }

    // Text state is set only after DrawSymbol, which leaves its own colour behind. The font stays
    // selected for the button's label as well, until just before EndPaint.
    HGDIOBJ oldFont = SelectObject(hdc, box.fonts.text);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        int top = box.text.top + static_cast<int>(i) * box.lineHeight;
        RECT line{box.text.left, top, box.text.right, top + box.lineHeight};
        // Not clipped: drawn at a scale, a glyph may reach past the extent measured at 1x.
        DrawTextW(hdc, box.lines[i].c_str(), static_cast<int>(box.lines[i].size()), &line,
                  DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
    }
    // The default button: an accent frame around a light face.
    const RECT& b = box.button;
    FillRectWith(hdc, b.left, b.top, b.right, b.bottom, kAccent);
    FillRectWith(hdc, b.left + 2, b.top + 2, b.right - 2, b.bottom - 2,
                 box.pressed ? RGB(204, 228, 247) : RGB(225, 225, 225));
    RECT label = b;
    DrawTextW(hdc, L"OK", 2, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(hdc, oldFont);
    EndPaint(box.hwnd, &paint);
}

// The coordinates are read as signed 16-bit values, because a point left of or above the client
// area is negative: a low word of 0xFFFB is -5, not 65531. The right and bottom edges lie outside
// the button.
bool InButton(const Box& box, LPARAM lParam) {
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    return x >= box.button.left && x < box.button.right && y >= box.button.top &&
           y < box.button.bottom;
}

// Nothing here destroys the window. Input only sets done, which RunModalLoop tests between
// messages, so the Box outlives the handler that is using it.
LRESULT CALLBACK BoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Box* box = BoxOf(hwnd);
    if (box == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_PAINT:
            Paint(*box);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_SPACE || wParam == VK_ESCAPE) {
                box->done = true;
            }
            return 0;
        case WM_LBUTTONDOWN:
            box->pressed = InButton(*box, lParam);
            InvalidateRect(hwnd, &box->button, FALSE);
            return 0;
        case WM_LBUTTONUP:
            // A click counts only when it both began and ended on the button; releasing elsewhere
            // cancels it.
            if (box->pressed && InButton(*box, lParam)) {
                box->done = true;
            }
            box->pressed = false;
            InvalidateRect(hwnd, &box->button, FALSE);
            return 0;
        case WM_CLOSE:
            box->done = true;  // the loop below takes the window down
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void RegisterBoxClass() {
    WNDCLASSEXW boxClass{};
    boxClass.cbSize = sizeof(boxClass);
    boxClass.lpfnWndProc = BoxProcedure;
    boxClass.hInstance = ProgramInstance();
    boxClass.lpszClassName = kBoxClass;
    RegisterClassExW(&boxClass);  // fails harmlessly when it exists
}

}  // namespace

// For a window that is not an open box it returns false and leaves the rectangle as it was.
bool MessageBoxButton(HWND hwnd, RECT& button) {
    const Box* box = BoxOf(hwnd);
    if (box == nullptr) {
        return false;
    }
    button = box->button;
    return true;
}

// Returns IDOK however the box was closed, and 0 only when its window could not be created. Blocks
// in a modal loop until then.
int ShowMessageBoxWindow(HWND owner, const std::wstring& text, const std::wstring& caption,
                         UINT type) {
    RegisterBoxClass();
    Box box;
    box.lines = SplitLines(text);
    UINT icon = type & MB_ICONMASK;
    // An icon value other than these four counts as no symbol, which also drops its font and its
    // column in the layout.
    box.icon = icon == MB_ICONINFORMATION || icon == MB_ICONWARNING || icon == MB_ICONERROR ||
                       icon == MB_ICONQUESTION
                   ? icon
                   : 0;

    // Measure the text with the font it will be drawn in.
    int textWidth = 0;
    box.fonts.text = MessageFont(12, FW_NORMAL);
    if (box.icon != 0) {
        box.fonts.glyph = MessageFont(22, FW_BOLD);
    }
    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(measure, box.fonts.text);
    for (const std::wstring& line : box.lines) {
        SIZE extent{};
        GetTextExtentPoint32W(measure, line.c_str(), static_cast<int>(line.size()), &extent);
        textWidth = std::max<int>(textWidth, extent.cx);
        // Starts from 16 and only grows, so the tallest line sets the spacing of them all.
        box.lineHeight = std::max<int>(box.lineHeight, extent.cy);
    }
    SelectObject(measure, oldFont);
    DeleteDC(measure);

    const int textLeft = box.icon != 0 ? kMargin + kIconSize + 10 : kMargin;
    const int textHeight = box.lineHeight * static_cast<int>(box.lines.size());
    const int bodyHeight = std::max(textHeight, box.icon != 0 ? kIconSize : 0);
    // Centres the text beside the symbol: one 16 pixel line next to the 32 pixel icon starts at 24
    // + 2 + 8 = 34. Text taller than the icon starts at 26.
    const int textTop = kMargin + 2 + (bodyHeight - textHeight) / 2;
    // With a symbol, textLeft is 66, so text 100 wide gives 66 + 100 + 24 + 12 = 202. Short text
    // without one falls back to 178, which leaves room for the button.
    const int clientWidth = std::max(textLeft + textWidth + kMargin + 12, 178);
    const int clientHeight = kMargin + 2 + bodyHeight + kMargin + kStripHeight;
    box.text = RECT{textLeft, textTop, textLeft + textWidth + 4, textTop + textHeight};
    // Centred in the strip: a client height of 131 puts the top at 131 - 49 + 11 = 93.
    const int buttonTop = clientHeight - kStripHeight + (kStripHeight - kButtonHeight) / 2;
    box.button = RECT{clientWidth - 11 - kButtonWidth, buttonTop, clientWidth - 11,
                      buttonTop + kButtonHeight};

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    FrameInsets frame = FrameFor(style);
    // Listed before creation, so that the first message after hwnd is set finds it.
    g_open.push_back(&box);
    // Declared after box, so it runs first on every way out, exceptions included: the window goes
    // while the box is still listed and its fonts still exist, and only then is the pointer
    // removed.
    struct Forget {
        Box& box;
        ~Forget() {
            if (box.hwnd != nullptr) {
                DestroyWindow(box.hwnd);
            }
            std::erase(g_open, &box);
        }
    } forget{box};
    // The size passed is the outer one, so the frame's insets are added to keep the client area as
    // laid out.
    box.hwnd = CreateWindowExW(
        WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kBoxClass, caption.c_str(), style, CW_USEDEFAULT,
        CW_USEDEFAULT, clientWidth + frame.left + frame.right,
        clientHeight + frame.top + frame.bottom, owner, nullptr, ProgramInstance(), nullptr);
    if (box.hwnd == nullptr) {
        return 0;  // MessageBoxW's failure: the caller says it another way
    }
    ShowWindow(box.hwnd, SW_SHOW);
    UpdateWindow(box.hwnd);
    HWND hwnd = box.hwnd;
    // Also ends if something else destroyed the window, since done would then never be set.
    // Nothing here is timed, so the wait has no limit.
    RunModalLoop([&] { return box.done || IsWindow(hwnd) == FALSE; }, [] { return INFINITE; });
    return IDOK;
}

}  // namespace w32layer::core
