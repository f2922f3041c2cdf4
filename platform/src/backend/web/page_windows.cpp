// The page's side of each window: its frame and canvas, a box's veil and
// description, showing, the pictures put in, and the wait for input.
#include "backend/web/page.h"

#include <emscripten.h>

#include <algorithm>

// clang-format off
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

void w32layer::backend::web::WaitForInput(DWORD ms) {
    w32_web_wait(ms == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)));
}
