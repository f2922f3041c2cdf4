// Driver: web. The program runs in a browser page, built with emscripten and
// Asyncify, so that a wait for messages yields to the browser and the
// program's own loops (the main loop, a message box's modal loop) stay as
// they are.
// Supports: one frame per top-level window in the page (caption bar with the
// title, the client area as a <canvas> whose backing store is in device
// pixels, the frame fitted whole into the room the page gives it (the element
// with id "w32-desktop") and fitted again when it is resized or turned, the
// layer drawing at that scale; where the page's style sets --w32-frame: none
// on that element, without caption and border, filling the room); the pixels
// put in with putImageData, only when they changed; left, middle and right
// mouse buttons, mouse moves, a tap as a left click; keys with their
// virtual-key codes and auto-repeat while the canvas has the keyboard focus
// (it takes it when shown and when clicked); message boxes as a second frame
// centred over the owner (kept inside the viewport), with a veil over the
// whole page that keeps pointer input off the owner and hands the focus to
// the box, described for screen readers as an alert dialog with the box's
// text, keeping Tab inside it and showing a focus ring on its OK, drawn at
// least one CSS pixel to a client pixel where the screen has room; a focus
// ring on a window with the keyboard (none when a touch screen's window takes
// it on showing). Keys pressed where nothing of the page takes them, and
// Escape from anywhere outside a dialog, go to the active window;
// Module.w32web.sendKey(canvas, keyCode, down) gives a window a key from the
// page's own controls. While the page is hidden a wait sets no timer: it ends
// when the page shows again, and whatever fell due meanwhile runs then.
// Limits: no resizing, minimising or maximising, no close button (a page is
// closed with its tab), no mouse capture or wheel, no text input or IMEs; the
// screen never limits a window's size (the fit does).
// Depends on: emscripten 3.1 with -sASYNCIFY (EM_ASYNC_JS for the wait),
// html5.h for the input; a page that loads the program's .js. Windows go
// into the page's element with id "w32-desktop", or the body if it has none.
// Text comes from fonts/font_face_web.cpp, the browser's own text engine.
//
// The page's side is in page_start.cpp and page_windows.cpp, the input in
// input.cpp. Each present raises a "w32present" event on the canvas (it
// bubbles), with the window number, performance.now() and the pixels put in
// (RGBA, valid only while the event is handled) as its detail, for pages that
// want to know when and what picture arrived without reading the canvas back.
// The waits are called directly (core/waiting_calls.h), not through the
// table, so that Asyncify may ignore indirect calls.
#include "core/backend.h"
#include "core/waiting_calls.h"
#include "backend/web/input.h"
#include "backend/web/page.h"
#include "backend/web/window_texts.h"
#include "core/window_events.h"
#include "shared/text_encoding.h"

#include <emscripten.h>

#include <cstdint>
#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace w32layer::backend {
namespace {

// Windows 10's frame at 96 DPI: a sizing border of 8 pixels, a fixed dialog
// frame of 7, and the caption's 23 above the client area.
constexpr int kSizingBorder = 8;
constexpr int kDialogBorder = 7;
constexpr int kCaption = 23;
// A program that polls without ever waiting still lets the page breathe.
constexpr DWORD kLongestWithoutYield = 50;
// The display's size as the core sees it: no limit a window would meet.
constexpr int kLargestWindow = 16384;

struct WebWindow {
    int id = 0;
    std::string selector;
    std::vector<std::uint8_t> rgba;    // what the canvas holds, as the browser wants it
    std::vector<std::uint32_t> shown;  // the same, as the layer drew it
    int width = 0;
    int height = 0;
    bool hasShown = false;
    bool hasButtonRing = false;
};

std::map<HWND, WebWindow> g_windows;
int g_nextId = 1;
DWORD g_lastYield = 0;

// The box that MessageBoxW is about to open, so its frame can carry the text.
struct BoxText {
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    bool waiting = false;
};
BoxText g_boxText;

DWORD TickCount() {
    // performance.now(): milliseconds since the page began, never going back.
    return static_cast<DWORD>(static_cast<std::uint64_t>(emscripten_get_now()));
}

bool Start() {
    web::StartPage();
    g_lastYield = TickCount();
    return true;
}

void DestroyWindowFor(HWND hwnd) {
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end()) {
        return;
    }
    // The listeners go first: they find their element by its id.
    web::Listen(hwnd, found->second.selector.c_str(), false);
    w32_web_destroy(found->second.id);
    web::ForgetInputOf(hwnd);
    g_windows.erase(found);
}

void Stop() {
    while (!g_windows.empty()) {
        DestroyWindowFor(g_windows.begin()->first);
    }
    w32_web_stop();
}

bool CreateWindowFor(HWND hwnd, const WindowParams& params) {
    WebWindow web;
    web.id = g_nextId++;
    web.selector = "#w32-canvas-" + std::to_string(web.id);
    int owner = 0;
    auto ownerWindow = g_windows.find(params.centreOn);
    if (ownerWindow != g_windows.end()) {
        owner = ownerWindow->second.id;
    }
    // Every window gets a caption; a sizable one the wider border.
    const int border = params.resizable ? kSizingBorder : kDialogBorder;
    w32_web_create(web.id, ToUtf8(params.title).c_str(), params.clientWidth, params.clientHeight,
                   border, border + kCaption, owner);
    if (g_boxText.waiting && g_boxText.owner == params.centreOn) {
        w32_web_describe(web.id, g_boxText.caption.c_str(), g_boxText.text.c_str());
        g_boxText.waiting = false;
    }
    web::Listen(hwnd, web.selector.c_str(), true);
    core::SetWindowScale(hwnd, w32_web_scale(web.id));
    g_windows[hwnd] = std::move(web);
    return true;
}

void ShowWindowFor(HWND hwnd, bool visible, bool /*minimized*/) {
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end()) {
        return;
    }
    w32_web_show(found->second.id, visible ? 1 : 0);
    RECT button{};
    if (visible && !found->second.hasButtonRing && core::MessageBoxButton(hwnd, button)) {
        w32_web_default_button(found->second.id, button.left, button.top, button.right,
                               button.bottom);
        found->second.hasButtonRing = true;
    }
}

void PresentFor(HWND hwnd, const PixelBuffer& pixels, bool /*minimized*/) {
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end() || pixels.width <= 0 || pixels.height <= 0) {
        return;
    }
    WebWindow& web = found->second;
    // A scaled window shows its device pixels. Both are the core's own here,
    // rows one after the other.
    const bool scaled = !pixels.scale.Unit();
    const PixelBuffer::Pixels device = pixels.Device();
    const int width = scaled ? device.width : pixels.width;
    const int height = scaled ? device.height : pixels.height;
    const std::uint32_t* data = scaled ? device.data : pixels.pixels.data();
    const std::span<const std::uint32_t> shown(
        data, data != nullptr ? static_cast<std::size_t>(width) * height : 0);
    const bool sameSize = web.width == width && web.height == height;
    if (web.hasShown && sameSize &&
        (!pixels.damage.Any() ||
         std::equal(web.shown.begin(), web.shown.end(), shown.begin(), shown.end()))) {
        return;  // nothing changed on the screen
    }
    const std::size_t count = shown.size();
    web.rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = shown[i];  // 0x00RRGGBB
        web.rgba[i * 4] = static_cast<std::uint8_t>(p >> 16);
        web.rgba[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
        web.rgba[i * 4 + 2] = static_cast<std::uint8_t>(p);
        web.rgba[i * 4 + 3] = 255;
    }
    web.shown.assign(shown.begin(), shown.end());
    web.width = width;
    web.height = height;
    web.hasShown = true;
    web::HandTexts(web.id, pixels);
    w32_web_present(web.id, web.rgba.data(), web.width, web.height);
}

void PumpEvents() {
    // A new fit (the viewport was resized or turned) redraws at the new scale.
    for (const auto& [hwnd, web] : g_windows) {
        const PixelBuffer* pixels = WindowPixels(hwnd);
        const double scale = w32_web_scale(web.id);
        if (pixels != nullptr && pixels->scale.factor != scale) {
            core::SetWindowScale(hwnd, scale);
        }
    }
    web::TakePendingInput();
}

SIZE DisplaySize(HWND /*hwnd*/) {
    // A window is fitted to the viewport by its scale, so the screen never
    // makes it smaller than the program asked for.
    return SIZE{kLargestWindow, kLargestWindow};
}

}  // namespace

int web::PageIdOf(HWND hwnd) {
    auto found = g_windows.find(hwnd);
    return found != g_windows.end() ? found->second.id : 0;
}

HWND web::WindowWithPageId(int id) {
    for (const auto& [hwnd, window] : g_windows) {
        if (window.id == id) {
            return hwnd;
        }
    }
    return nullptr;
}

// The waits, called straight from the core (core/waiting_calls.h).
void WebWaitForEvents(DWORD ms) {
    if (web::InputPending()) {
        return;
    }
    web::WaitForInput(ms);
    g_lastYield = TickCount();
}

void WebNoMessage() {
    if (TickCount() - g_lastYield >= kLongestWithoutYield) {
        WebWaitForEvents(0);
    }
}

int WebMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    g_boxText.owner = owner;
    g_boxText.caption = ToUtf8(caption);
    g_boxText.text = ToUtf8(text);
    g_boxText.waiting = true;
    const int result = core::ShowMessageBoxWindow(owner, text, caption, type);
    g_boxText.waiting = false;
    return result;
}

const Backend& WebBackend() {
    static const Backend backend{
        .name = "web",
        .start = Start,
        .stop = Stop,
        .createWindow = CreateWindowFor,
        .destroyWindow = DestroyWindowFor,
        .showWindow = ShowWindowFor,
        .present = PresentFor,
        .clientPixels = nullptr,  // the core keeps the pixels
        .pumpEvents = PumpEvents,
        .noMessage = WebNoMessage,
        .waitForEvents = WebWaitForEvents,
        .tickCount = TickCount,
        .messageBox = WebMessageBox,
        .displaySize = DisplaySize,
    };
    return backend;
}

}  // namespace w32layer::backend
