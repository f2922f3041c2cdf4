// The page's side of the web driver, set up once: Module.w32web with the
// wait's timer, the fit of each window into the room the page gives it, the
// keys that reach the page outside a window, and the page's style.
#include "backend/web/page.h"

#include <emscripten.h>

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
// clang-format on

void w32layer::backend::web::StartPage() {
    w32_web_start();
}
