// The web backend: the program runs in a browser page, built with emscripten
// and Asyncify, so that a wait for messages yields to the browser and the
// program's own loops (the main loop, a message box's modal loop) stay as
// they are.
//
// Supports: one frame per top-level window in the page (caption bar with the
// title, the client area as a <canvas> whose backing store is in device
// pixels, the frame fitted whole into the room the page gives it (the element
// with id "w32-desktop") and fitted again when it is resized or turned, the
// layer drawing at that scale; where the page's style sets --w32-frame: none
// on that element, without caption and border, filling the room); the pixels
// put in with putImageData, only when they changed; left,
// middle and right mouse buttons, mouse moves, a tap as a left click;
// keys with their virtual-key codes and auto-repeat while the canvas has the
// keyboard focus (it takes it when shown and when clicked); message boxes as
// a second frame centred over the owner (kept inside the viewport), with a
// veil over the whole page that keeps pointer input off the owner and hands
// the focus to the box, described for screen
// readers as an alert dialog with the box's text, keeping Tab inside it and
// showing a focus ring on its OK, drawn at least one CSS pixel to a client
// pixel where the screen has room; a focus ring on a window with the keyboard
// (none when a touch screen's window takes it on showing). Keys pressed
// where nothing of the page takes them, and Escape from anywhere outside a
// dialog, go to the active window; Module.w32web.sendKey(canvas, keyCode,
// down) gives a window a key from the page's own controls.
// While the page is hidden a wait sets no timer: it ends when the page shows
// again, and whatever fell due meanwhile runs then.
// The screen never limits a window's size: the fit does.
// Leaves out: resizing, minimising and maximising, the close button (a page
// is closed with its tab), mouse capture and the wheel, text input and IMEs.
// Depends on: emscripten 3.1 with -sASYNCIFY (EM_ASYNC_JS for the wait),
// html5.h for the input; a page that loads the program's .js. Windows go
// into the page's element with id "w32-desktop", or the body if it has none.
// Text comes from fonts/font_face_web.cpp, the browser's own text engine.
//
// Each present raises a "w32present" event on the canvas (it bubbles), with
// the window number, performance.now() and the pixels put in (RGBA, valid
// only while the event is handled) as its detail, for pages that want to
// know when and what picture arrived without reading the canvas back.
// The waits are called directly (backend/waiting_calls.h), not through the
// table, so that Asyncify may ignore indirect calls.
#include "core/backend.h"
#include "core/waiting_calls.h"
#include "core/window_events.h"
#include "shared/text_encoding.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// The page side. Everything lives in Module.w32web.
// clang-format off
EM_JS(void, w32_web_start, (), {
    if (Module.w32web) return;
    const web = {windows: {}, wake: null, woken: false, timer: 0, deadline: -1, active: 0};
    Module.w32web = web;
    // The timer of the wait in progress, set only while the page is shown.
    web.arm = () => {
        clearTimeout(web.timer);
        web.timer = 0;
        if (web.deadline >= 0 && !document.hidden) {
            web.timer = setTimeout(web.wake, Math.max(0, web.deadline - performance.now()));
        }
    };
    document.addEventListener("visibilitychange", () => {
        if (!web.wake) return;
        if (document.hidden) {
            web.arm();
        } else {
            web.wake();
        }
    });
    web.desktop = () => document.getElementById("w32-desktop");
    // The room top-level windows are fitted into: the desktop element's box,
    // which the page's style sizes (the layout viewport without one). Not
    // innerHeight: a mobile browser's zoom moves that, even for a moment
    // while the page lays out a fit. The style's --w32-frame: none shows
    // them without caption and border, filling the room.
    web.view = () => {
        const root = document.documentElement;
        const desktop = web.desktop();
        const room = desktop && desktop.clientHeight > 0 ? desktop : root;
        return {width: room.clientWidth, height: room.clientHeight,
                screen: [root.clientWidth, root.clientHeight],
                framed: !desktop ||
                        getComputedStyle(desktop).getPropertyValue("--w32-frame").trim() != "none"};
    };
    // Device pixels per client pixel: within a tenth above a whole factor
    // taken as that factor, which draws exact pixels, and then the largest
    // scale not far below whose device size is whole CSS pixels both ways,
    // as browsers lay a canvas out in whole CSS pixels.
    // A box looks upwards first, up to the most that fits.
    web.settle = (made, scale, ratio, most = 0) => {
        scale = Math.min(Math.max(scale, 0.25), 4);
        const whole = Math.floor(scale);
        if (whole >= 1 && scale < whole * 1.1) scale = whole;
        const whole_css = s => [made.width, made.height].every(
            x => Math.abs(Math.floor(x * s + 0.5) / ratio -
                          Math.round(Math.floor(x * s + 0.5) / ratio)) < 1e-6);
        for (let s = scale; s < Math.min(scale * 1.04, most); s += 0.0005) {
            if (whole_css(s)) return s;
        }
        for (let s = scale; s > scale * 0.96 && s >= 0.25; s -= 0.0005) {
            if (whole_css(s)) return s;
        }
        return scale;
    };
    // A top-level window takes the largest size that fits the room whole
    // (with a small margin around a framed one). A box is drawn at its
    // owner's scale, but never smaller than one CSS pixel to a client pixel
    // unless the screen is too small for that.
    web.margin = 8;
    web.fit = (made, view = web.view()) => {
        const owner = web.windows[made.owner];
        const ratio = window.devicePixelRatio || 1;
        const bare = !owner && !view.framed;
        made.frame.classList.toggle("w32-bare", bare);
        const border = bare ? 0 : made.border, captionHeight = bare ? 0 : made.caption;
        const outer = [made.width + 2 * border, made.height + border + captionHeight];
        const most = (room, tall, margin) => Math.min((room - 2 * margin) / outer[0],
                                                      (tall - 2 * margin) / outer[1]) * ratio;
        let scale;
        if (owner) {
            // The margin goes first where the screen is narrow.
            const fits = Math.max(most(view.screen[0], view.screen[1], web.margin),
                                  Math.min(most(view.screen[0], view.screen[1], 0), ratio));
            scale = web.settle(made, Math.max(owner.scale, Math.min(ratio, fits)), ratio,
                               Math.max(fits, owner.scale));
        } else {
            scale = web.settle(made, most(view.width, view.height, bare ? 0 : web.margin), ratio);
        }
        made.scale = scale;
        // Every length on the device grid, so the canvas's pixels land on the
        // device's own and the browser resamples nothing.
        const css = scale / ratio;  // CSS pixels per client pixel
        // The smallest whole number of CSS pixels that is whole device pixels.
        let unit = 1;
        while (unit < 8 && Math.abs(unit * ratio - Math.round(unit * ratio)) > 1e-6) unit++;
        const snap = length => Math.round(length / unit) * unit;
        const edge = x => Math.floor(x * scale + 0.5);
        const side = snap(border * css), caption = snap(captionHeight * css);
        const width = edge(made.width) / ratio, height = edge(made.height) / ratio;
        made.frame.style.borderWidth = "0 " + side + "px " + side + "px";
        made.bar.style.height = caption + "px";
        made.bar.style.lineHeight = caption + "px";
        made.bar.style.fontSize = 12 * css + "px";
        made.bar.style.padding = "0 0 0 " + snap((border + 2) * css) + "px";
        made.bar.style.margin = "0 -" + side + "px";
        made.canvas.style.width = width + "px";
        made.canvas.style.height = height + "px";
        made.outerCss = [width + 2 * side, height + side + caption];
        if (made.ring) {
            // The default button's dotted ring, 3 to 5 client pixels inside its edge.
            const [left, top, right, bottom] = made.ring.rect;
            const style = made.ring.element.style;
            style.left = edge(left) / ratio + "px";
            style.top = caption + edge(top) / ratio + "px";
            style.width = (edge(right) - edge(left)) / ratio + "px";
            style.height = (edge(bottom) - edge(top)) / ratio + "px";
            style.outlineWidth = Math.max(1, Math.round(2 * scale)) / ratio + "px";
            style.outlineOffset = -edge(5) / ratio + "px";
        }
        if (!owner) {
            made.frame.style.marginLeft =
                Math.max(snap((view.width - made.outerCss[0]) / 2), 0) + "px";
            made.frame.style.marginTop =
                Math.max(snap((view.height - made.outerCss[1]) / 2), 0) + "px";
        }
    };
    web.fitAll = () => {
        const view = web.view();
        for (const id of Object.keys(web.windows)) {
            if (!web.windows[web.windows[id].owner]) web.fit(web.windows[id], view);
        }
        for (const id of Object.keys(web.windows)) {
            const made = web.windows[id];
            if (web.windows[made.owner]) {
                web.fit(made, view);
                if (made.place) made.place();
            }
        }
        if (web.wake) web.wake(); else web.woken = true;
    };
    window.addEventListener("resize", web.fitAll);
    window.addEventListener("orientationchange", web.fitAll);
    // The window that has the keyboard: the newest box of the active window.
    web.keyboard = () => {
        let made = web.windows[web.active];
        while (made && made.boxes.length > 0) made = web.windows[made.boxes[made.boxes.length - 1]];
        return made;
    };
    // A key sent to a window as if it had been pressed there (keyCode as
    // the DOM gives it); true when the window took it.
    web.sendKey = (canvas, code, down = true, repeat = false) => {
        const made = Object.values(web.windows).find(made => made.canvas == canvas);
        return !!made && _w32_web_key(made.id, code, down ? 1 : 0, repeat ? 1 : 0) != 0;
    };
    // As on a desktop the active window has the keyboard: keys pressed where
    // no control of the page takes them (the page itself, its margins) go to
    // it, and so does Escape from anywhere outside a dialog of the page.
    const forward = event => {
        const target = event.target;
        if (target.closest && (target.closest(".w32-window") || target.closest("dialog"))) return;
        const page = target == document.body || target == document.documentElement;
        const control = target.closest && target.closest("a,button,input,select,textarea,[contenteditable]");
        if (!page && (control || event.key != "Escape")) return;
        const made = web.keyboard();
        if (made && web.sendKey(made.canvas, event.keyCode, event.type == "keydown", event.repeat)) {
            event.preventDefault();
        }
    };
    document.addEventListener("keydown", forward);
    document.addEventListener("keyup", forward);
    if (!document.getElementById("w32-style")) {
        const style = document.createElement("style");
        style.id = "w32-style";
        style.textContent = [
            ".w32-window{position:relative;display:inline-block;box-sizing:content-box;",
            "background:#f0f0f0;border:0 solid #c8c8c8;vertical-align:top;text-align:left}",
            ".w32-caption{box-sizing:border-box;overflow:hidden;white-space:nowrap;",
            "font:12px/23px \"Segoe UI\",sans-serif;color:#000;background:#fff;user-select:none}",
            ".w32-bare>.w32-caption{display:none}",
            ".w32-window canvas{display:block;outline:none;image-rendering:pixelated;",
            "touch-action:none;-webkit-tap-highlight-color:transparent}",
            ".w32-window canvas:focus-visible{outline:3px solid #ffbf00;outline-offset:2px}",
            ".w32-bare canvas:focus-visible{outline-offset:-3px}",
            ".w32-box canvas:focus-visible{outline:none}",
            ".w32-default{position:absolute;pointer-events:none;display:none;",
            "outline:2px dotted #000;outline-offset:-5px}",
            ".w32-box canvas:focus~.w32-default{display:block}",
            ".w32-veil{position:fixed;inset:0;z-index:10;background:rgba(255,255,255,0.25);",
            "touch-action:none}",
            ".w32-box{position:absolute;z-index:11;box-shadow:0 6px 24px rgba(0,0,0,0.35)}",
            ".w32-hidden{position:absolute;width:1px;height:1px;overflow:hidden;",
            "clip:rect(0 0 0 0);white-space:nowrap}"].join("");
        document.head.appendChild(style);
    }
});

EM_JS(void, w32_web_create, (int id, const char* title, int width, int height, int border,
                             int caption, int owner),
      {
          const web = Module.w32web;
          const frame = document.createElement("div");
          frame.className = "w32-window";
          frame.style.display = "none";
          const bar = document.createElement("div");
          bar.className = "w32-caption";
          bar.textContent = UTF8ToString(title);
          const canvas = document.createElement("canvas");
          canvas.id = "w32-canvas-" + id;
          canvas.width = width;
          canvas.height = height;
          canvas.tabIndex = 0;
          canvas.setAttribute("aria-label", UTF8ToString(title));
          canvas.addEventListener("pointerdown", () => canvas.focus({preventScroll: true}));
          canvas.addEventListener("contextmenu", event => event.preventDefault());
          frame.appendChild(bar);
          frame.appendChild(canvas);
          const made = {frame: frame, bar: bar, canvas: canvas, context: null, owner: owner,
                        veil: null, boxes: [], width: width, height: height, border: border,
                        caption: caption, scale: 1, id: id};
          web.fit(made);
          const ownerWindow = web.windows[owner];
          if (ownerWindow) {
              // Modal over the owner and the page around it: a veil takes their
              // pointer input and sends the focus to the box, which sits on top,
              // centred on the owner.
              frame.classList.add("w32-box");
              const veil = document.createElement("div");
              veil.className = "w32-veil";
              veil.addEventListener("pointerdown", event => {
                  event.preventDefault();
                  canvas.focus({preventScroll: true});
              });
              // The box keeps the keyboard while it is open.
              canvas.addEventListener("keydown", event => {
                  if (event.key == "Tab") event.preventDefault();
              });
              ownerWindow.frame.appendChild(veil);
              made.veil = veil;
              ownerWindow.boxes.push(id);
              // Placed from the owner's inner edge, centred on its outer frame
              // and kept inside the viewport, and placed again whenever a new
              // fit changes the sizes.
              const host = ownerWindow.frame;
              made.place = () => {
                  const at = host.getBoundingClientRect();
                  const root = document.documentElement;
                  const within = (start, room, size, span) =>
                      Math.max(Math.min(Math.round((size - span) / 2), room - at[start] - span),
                               -at[start]);
                  frame.style.left = within("left", root.clientWidth, host.offsetWidth,
                                            made.outerCss[0]) - host.clientLeft + "px";
                  frame.style.top = within("top", root.clientHeight, host.offsetHeight,
                                           made.outerCss[1]) - host.clientTop + "px";
              };
              made.place();
              host.appendChild(frame);
          } else {
              if (!web.windows[web.active]) web.active = id;
              canvas.addEventListener("focus", () => { web.active = id; });
              (web.desktop() || document.body).appendChild(frame);
          }
          // A press on the caption activates the window, as on a desktop.
          bar.addEventListener("pointerdown", event => {
              event.preventDefault();
              canvas.focus({preventScroll: true});
          });
          web.windows[id] = made;
      });

EM_JS(void, w32_web_describe, (int id, const char* caption, const char* text), {
    const made = Module.w32web.windows[id];
    if (!made) return;
    made.frame.setAttribute("role", "alertdialog");
    made.frame.setAttribute("aria-modal", "true");
    made.frame.setAttribute("aria-label", UTF8ToString(caption));
    const words = document.createElement("div");
    words.className = "w32-hidden w32-text";
    words.id = "w32-text-" + id;
    words.textContent = UTF8ToString(text);
    made.frame.appendChild(words);
    made.frame.setAttribute("aria-describedby", words.id);
});

EM_JS(void, w32_web_destroy, (int id), {
    const web = Module.w32web;
    const made = web.windows[id];
    if (!made) return;
    delete web.windows[id];
    const hadFocus = document.activeElement == made.canvas;
    made.frame.remove();
    if (made.veil) made.veil.remove();
    const ownerWindow = web.windows[made.owner];
    if (ownerWindow) {
        ownerWindow.boxes = ownerWindow.boxes.filter(box => box != id);
        // As on Windows, the owner of a closing box becomes the active window again.
        if (hadFocus || document.activeElement == document.body) {
            ownerWindow.canvas.focus({preventScroll: true});
        }
    }
});

EM_JS(void, w32_web_show, (int id, int visible), {
    const made = Module.w32web.windows[id];
    if (!made) return;
    const was = made.frame.style.display != "none";
    made.frame.style.display = visible ? "" : "none";
    // Shown, it takes the keyboard; a touch screen shows no ring for that.
    if (visible && !was) {
        made.canvas.focus(
            {preventScroll: true, focusVisible: !matchMedia("(pointer: coarse)").matches});
    }
});

// The ring that shows a box's default button has the keyboard, over the
// button's client rectangle.
EM_JS(void, w32_web_default_button, (int id, int left, int top, int right, int bottom), {
    const web = Module.w32web;
    const made = web.windows[id];
    if (!made) return;
    const ring = document.createElement("div");
    ring.className = "w32-default";
    made.frame.appendChild(ring);
    made.ring = {element: ring, rect: [left, top, right, bottom]};
    web.fit(made);
});

// The window that should have the keyboard: the newest box the window owns, if any.
EM_JS(void, w32_web_focus_top_box, (int id), {
    const web = Module.w32web;
    let made = web.windows[id];
    while (made && made.boxes.length > 0) {
        made = web.windows[made.boxes[made.boxes.length - 1]];
    }
    if (made && document.activeElement != made.canvas) made.canvas.focus({preventScroll: true});
});

EM_JS(void, w32_web_present, (int id, const void* rgba, int width, int height), {
    const made = Module.w32web.windows[id];
    if (!made) return;
    if (made.canvas.width != width || made.canvas.height != height) {
        // The backing store is in device pixels, one canvas pixel to each.
        made.canvas.width = width;
        made.canvas.height = height;
        made.context = null;
    }
    if (!made.context) made.context = made.canvas.getContext("2d", {alpha: false});
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    made.context.putImageData(new ImageData(bytes, width, height), 0, 0);
    made.canvas.dispatchEvent(new CustomEvent("w32present", {
        bubbles: true, detail: {window: id, time: performance.now(), pixels: bytes}}));
});

// Sleeps until an input event wakes it or ms pass (ms < 0: no limit). While
// the page is hidden the clock is not watched at all: the wait ends when the
// page shows again, and whatever fell due meanwhile runs then.
EM_ASYNC_JS(void, w32_web_wait, (int ms), {
    const web = Module.w32web;
    if (web.woken) {
        web.woken = false;
        return;
    }
    await new Promise(resolve => {
        web.deadline = ms >= 0 ? performance.now() + ms : -1;
        web.wake = () => {
            clearTimeout(web.timer);
            web.timer = 0;
            web.wake = null;
            resolve();
        };
        web.arm();
    });
    web.woken = false;
});

EM_JS(void, w32_web_wake, (), {
    const web = Module.w32web;
    if (web.wake) {
        web.wake();  // resolves the promise; the program runs on once this event is handled
    } else {
        web.woken = true;
    }
});

// The window's scale as the last fit left it (device pixels per client pixel).
EM_JS(double, w32_web_scale, (int id), {
    const made = Module.w32web.windows[id];
    return made ? made.scale : 1;
});

// Device pixels per CSS pixel, for mapping the pointer.
EM_JS(double, w32_web_pixel_ratio, (), {
    return window.devicePixelRatio || 1;
});

EM_JS(void, w32_web_stop, (), {
    const web = Module.w32web;
    if (!web) return;
    for (const id of Object.keys(web.windows)) {
        web.windows[id].frame.remove();
        if (web.windows[id].veil) web.windows[id].veil.remove();
    }
    web.windows = {};
});

// clang-format on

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

struct PendingInput {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::map<HWND, WebWindow> g_windows;
std::vector<PendingInput> g_pending;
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

void Queue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_pending.push_back(PendingInput{hwnd, message, wParam, lParam});
    w32_web_wake();
}

WPARAM MouseKeyState(unsigned short buttons, EM_BOOL shift, EM_BOOL ctrl) {
    WPARAM state = 0;
    if ((buttons & 1) != 0) {
        state |= MK_LBUTTON;
    }
    if ((buttons & 2) != 0) {
        state |= MK_RBUTTON;
    }
    if ((buttons & 4) != 0) {
        state |= MK_MBUTTON;
    }
    if (shift) {
        state |= MK_SHIFT;
    }
    if (ctrl) {
        state |= MK_CONTROL;
    }
    return state;
}

// A point on the canvas in CSS pixels to the client pixel under it: the
// middle of the CSS pixel in device pixels, then the client pixel whose
// scaled span holds that device pixel.
int ToClient(HWND hwnd, long css) {
    const PixelBuffer* pixels = WindowClientPixels(hwnd);
    const DeviceScale scale = pixels != nullptr ? pixels->scale : DeviceScale{};
    const double device = std::floor((static_cast<double>(css) + 0.5) * w32_web_pixel_ratio());
    return scale.ToClient(static_cast<long long>(device));
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    HWND hwnd = static_cast<HWND>(data);
    const int x = ToClient(hwnd, event->targetX);
    const int y = ToClient(hwnd, event->targetY);
    core::SetCursorPosition(static_cast<int>(event->clientX), static_cast<int>(event->clientY));
    const WPARAM state = MouseKeyState(event->buttons, event->shiftKey, event->ctrlKey);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        Queue(hwnd, WM_MOUSEMOVE, state, core::MouseLParam(x, y));
        return EM_FALSE;
    }
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    UINT message = 0;
    switch (event->button) {
        case 0:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case 1:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        case 2:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        default:
            return EM_FALSE;
    }
    Queue(hwnd, message, state, core::MouseLParam(x, y));
    return EM_FALSE;  // the browser's default gives the canvas the focus
}

// A tap is the left button: down where the first finger lands, up where it lifts.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* data) {
    HWND hwnd = static_cast<HWND>(data);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) {
            continue;
        }
        const LPARAM where =
            core::MouseLParam(ToClient(hwnd, touch.targetX), ToClient(hwnd, touch.targetY));
        core::SetCursorPosition(static_cast<int>(touch.clientX), static_cast<int>(touch.clientY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            Queue(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            Queue(hwnd, WM_MOUSEMOVE, MK_LBUTTON, where);
        } else {
            Queue(hwnd, WM_LBUTTONUP, 0, where);
        }
        break;
    }
    // Taken here, so the browser makes no mouse events of its own from the tap.
    return EM_TRUE;
}

// DOM key codes were modelled on Windows' virtual keys and agree for these.
bool KnownKey(unsigned long code) {
    return code == VK_BACK || code == VK_TAB || code == VK_RETURN || code == VK_SHIFT ||
           code == VK_CONTROL || code == VK_MENU || code == VK_PAUSE || code == VK_CAPITAL ||
           code == VK_ESCAPE || code == VK_SPACE || (code >= VK_PRIOR && code <= VK_DOWN) ||
           code == VK_INSERT || code == VK_DELETE || (code >= '0' && code <= '9') ||
           (code >= 'A' && code <= 'Z') || (code >= VK_F1 && code <= VK_F12);
}

// Keys whose browser default (scrolling, going back) would take them from the program.
bool KeepFromBrowser(unsigned long code) {
    return code == VK_ESCAPE || code == VK_RETURN || code == VK_SPACE || code == VK_BACK ||
           (code >= VK_PRIOR && code <= VK_DOWN);
}

// A key for the window, as the keyboard would give it; true when the
// browser should not act on it as well.
bool KeyFor(HWND hwnd, unsigned long code, bool down, bool repeat) {
    if (!KnownKey(code)) {
        return false;
    }
    const auto key = static_cast<WPARAM>(code);
    Queue(hwnd, down ? WM_KEYDOWN : WM_KEYUP, key, core::KeyLParam(key, !down || repeat, !down));
    return KeepFromBrowser(code);
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* data) {
    return KeyFor(static_cast<HWND>(data), event->keyCode, type == EMSCRIPTEN_EVENT_KEYDOWN,
                  event->repeat != 0)
               ? EM_TRUE
               : EM_FALSE;
}

// A window with an open box hands the keyboard on to the box, as Windows
// activates the box when its disabled owner is clicked.
EM_BOOL OnFocus(int, const EmscriptenFocusEvent*, void* data) {
    auto found = g_windows.find(static_cast<HWND>(data));
    if (found != g_windows.end()) {
        w32_web_focus_top_box(found->second.id);
    }
    return EM_FALSE;
}

void Listen(HWND hwnd, const char* target, bool on) {
    void* data = on ? hwnd : nullptr;
    auto mouse = on ? OnMouse : nullptr;
    auto touch = on ? OnTouch : nullptr;
    auto key = on ? OnKey : nullptr;
    auto focus = on ? OnFocus : nullptr;
    emscripten_set_mousedown_callback(target, data, EM_FALSE, mouse);
    emscripten_set_mouseup_callback(target, data, EM_FALSE, mouse);
    emscripten_set_mousemove_callback(target, data, EM_FALSE, mouse);
    emscripten_set_touchstart_callback(target, data, EM_FALSE, touch);
    emscripten_set_touchmove_callback(target, data, EM_FALSE, touch);
    emscripten_set_touchend_callback(target, data, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(target, data, EM_FALSE, touch);
    emscripten_set_keydown_callback(target, data, EM_FALSE, key);
    emscripten_set_keyup_callback(target, data, EM_FALSE, key);
    emscripten_set_focus_callback(target, data, EM_FALSE, focus);
}

bool Start() {
    w32_web_start();
    g_lastYield = TickCount();
    return true;
}

void DestroyWindowFor(HWND hwnd) {
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end()) {
        return;
    }
    // The listeners go first: they find their element by its id.
    Listen(hwnd, found->second.selector.c_str(), false);
    w32_web_destroy(found->second.id);
    std::erase_if(g_pending, [hwnd](const PendingInput& input) { return input.hwnd == hwnd; });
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
    Listen(hwnd, web.selector.c_str(), true);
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
    // A scaled window shows its device pixels.
    const bool scaled = !pixels.scale.Unit();
    const std::vector<std::uint32_t>& shown = scaled ? pixels.devicePixels : pixels.pixels;
    const int width = scaled ? pixels.deviceWidth : pixels.width;
    const int height = scaled ? pixels.deviceHeight : pixels.height;
    const bool sameSize = web.width == width && web.height == height;
    if (web.hasShown && sameSize && (!pixels.damage.Any() || web.shown == shown)) {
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
    web.shown = shown;
    web.width = width;
    web.height = height;
    web.hasShown = true;
    w32_web_present(web.id, web.rgba.data(), web.width, web.height);
}

void PumpEvents() {
    // A new fit (the viewport was resized or turned) redraws at the new scale.
    for (const auto& [hwnd, web] : g_windows) {
        const PixelBuffer* pixels = WindowClientPixels(hwnd);
        const double scale = w32_web_scale(web.id);
        if (pixels != nullptr && pixels->scale.factor != scale) {
            core::SetWindowScale(hwnd, scale);
        }
    }
    // Taken out first: queueing may run nothing, but keep the order plain.
    std::vector<PendingInput> pending;
    pending.swap(g_pending);
    for (const PendingInput& input : pending) {
        if (input.message == WM_MOUSEMOVE) {
            core::QueueMouseMove(input.hwnd, input.wParam, input.lParam);
        } else {
            core::QueueInput(input.hwnd, input.message, input.wParam, input.lParam);
        }
    }
}

SIZE DisplaySize(HWND /*hwnd*/) {
    // A window is fitted to the viewport by its scale, so the screen never
    // makes it smaller than the program asked for.
    return SIZE{kLargestWindow, kLargestWindow};
}

// A key that reached the page outside the window's canvas (Module.w32web.sendKey).
int WebKey(int id, unsigned long code, bool down, bool repeat) {
    for (const auto& [hwnd, web] : g_windows) {
        if (web.id == id) {
            return KeyFor(hwnd, code, down, repeat) ? 1 : 0;
        }
    }
    return 0;
}

}  // namespace

// The waits, called straight from the core (backend/waiting_calls.h).
void WebWaitForEvents(DWORD ms) {
    if (!g_pending.empty()) {
        return;
    }
    w32_web_wait(ms == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)));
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

extern "C" EMSCRIPTEN_KEEPALIVE int w32_web_key(int id, int code, int down, int repeat) {
    return w32layer::backend::WebKey(id, static_cast<unsigned long>(code), down != 0, repeat != 0);
}
