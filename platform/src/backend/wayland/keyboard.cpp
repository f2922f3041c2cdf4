/*
 * Turns the seat's key events into WM_KEYDOWN and WM_KEYUP, and repeats a held key itself, as
 * Wayland leaves that to the client. A key goes from KeyboardKey to QueueKey, which finds its
 * symbol in the keymap, the symbol's virtual-key code, and the focused window or its modal box.
 * Without a keymap, keys are dropped and no modifier counts as held. For repeats the event loop
 * should sleep no longer than UntilKeyRepeat says and then call RunKeyRepeat.
 */
#include "backend/wayland/keyboard.h"

#include "backend/wayland/boxes.h"
#include "backend/wayland/input.h"
#include "backend/wayland/windows.h"
#include "core/program_instance.h"
#include "core/window_events.h"
#include "shared/wrapping_clock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace w32layer::backend::wayland {
namespace {

// repeatKey is an XKB code, at least 8 for a real key, so 0 can mean none. The rate and delay here
// serve until the compositor sends its own.
struct Keyboard {
    wl_keyboard* keyboard = nullptr;
    HWND window = nullptr;  // the one with the focus
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    // The held key that repeats, and when it next does.
    std::uint32_t repeatKey = 0;
    DWORD repeatAt = 0;
    int repeatRate = 25;  // per second; 0: keys do not repeat
    // Milliseconds from the press to the first repeat; later ones follow the rate.
    int repeatDelay = 600;
};
Keyboard g_keyboard;

void Release(wl_keyboard* keyboard) {
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard);
    } else {
        wl_keyboard_destroy(keyboard);
    }
}

// The context is kept, for the next keymap to be compiled in.
void DropKeymap() {
    if (g_keyboard.state != nullptr) {
        xkb_state_unref(g_keyboard.state);
        g_keyboard.state = nullptr;
    }
    if (g_keyboard.keymap != nullptr) {
        xkb_keymap_unref(g_keyboard.keymap);
        g_keyboard.keymap = nullptr;
    }
}

void KeyboardKeymap(void*, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                    std::uint32_t size) {
    // The old keymap goes whatever replaces it: if the new text cannot be used, keys are dropped
    // until another arrives.
    DropKeymap();
    // The descriptor is ours to close on each path. A size of 0 is turned away here because the
    // mapping would fail and size - 1 would wrap.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    // Newer seat versions demand a private mapping. It outlives the descriptor, which can be
    // closed at once.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) {
        return;
    }
    if (g_keyboard.context == nullptr) {
        // The keymap comes whole from the compositor, so the XKB environment variables are kept
        // out of it.
        g_keyboard.context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    }
    if (g_keyboard.context != nullptr) {
        // The text ends with a NUL within size.
        g_keyboard.keymap =
            xkb_keymap_new_from_buffer(g_keyboard.context, static_cast<const char*>(text), size - 1,
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    munmap(text, size);
    if (g_keyboard.keymap != nullptr) {
        g_keyboard.state = xkb_state_new(g_keyboard.keymap);
    }
}

// The last argument lists keys already down on entry; no WM_KEYDOWN is made for them.
void KeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    const Window* window = FindBySurface(surface);
    g_keyboard.window = window != nullptr ? window->hwnd : nullptr;
}
void KeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {
    g_keyboard.window = nullptr;
    // The release of the held key may never be reported here once the focus is gone, so the repeat
    // ends now.
    g_keyboard.repeatKey = 0;
}

// The key's symbol on the first level of the current layout.
xkb_keysym_t PlainSym(xkb_keycode_t code) {
    if (g_keyboard.keymap == nullptr || g_keyboard.state == nullptr) {
        return XKB_KEY_NoSymbol;
    }
    // The layout follows the group last sent, while level 0 leaves Shift out: on a US layout the 1
    // key gives 1, never the exclamation mark. Of several symbols the first counts.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(g_keyboard.state, code);
    const xkb_keysym_t* syms = nullptr;
    if (layout == XKB_LAYOUT_INVALID ||
        xkb_keymap_key_get_syms_by_level(g_keyboard.keymap, code, layout, 0, &syms) < 1) {
        return XKB_KEY_NoSymbol;
    }
    return syms[0];
}

void QueueKey(xkb_keycode_t code, bool down, bool repeat) {
    const WPARAM key = VirtualKeyOfSym(PlainSym(code));
    HWND target = g_keyboard.window;
    if (key == 0 || target == nullptr) {
        return;
    }
    // Looked up for each message, so a box that opens while a key is held gets the repeats from
    // then on.
    if (HWND box = ModalBoxOf(target)) {
        target = box;
    }
    // The first flag says the key was already down: false for a fresh press, true for a repeat or
    // a release, as in Windows' previous-state bit.
    core::QueueInput(target, down ? WM_KEYDOWN : WM_KEYUP, key,
                     core::KeyLParam(key, !down || repeat, !down));
}

void KeyboardKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                 std::uint32_t state) {
    // The A key, 30 to the kernel, is 38 in the keymap.
    const xkb_keycode_t code = key + 8;  // evdev to XKB
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    QueueKey(code, down, false);
    // The last repeating key pressed takes over. A key the keymap does not repeat, usually Shift,
    // leaves the running repeat alone, and so does releasing any other key.
    if (down && g_keyboard.repeatRate > 0 && g_keyboard.keymap != nullptr &&
        xkb_keymap_key_repeats(g_keyboard.keymap, code)) {
        g_keyboard.repeatKey = code;
        // The sum may wrap around a DWORD, so repeatAt is read through TicksUntil, not compared
        // directly.
        g_keyboard.repeatAt =
            core::SteadyMilliseconds() + static_cast<DWORD>(g_keyboard.repeatDelay);
    } else if (!down && code == g_keyboard.repeatKey) {
        g_keyboard.repeatKey = 0;
    }
}
// The compositor works out the modifiers, so key events do not update the state here. The
// protocol's single group goes in as the locked layout.
void KeyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                       std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    if (g_keyboard.state != nullptr) {
        xkb_state_update_mask(g_keyboard.state, depressed, latched, locked, 0, 0, group);
    }
}
// Negative values count as 0, and a rate of 0 also ends a running repeat. A repeat already
// scheduled keeps its time; the new rate counts after it.
void KeyboardRepeatInfo(void*, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    g_keyboard.repeatRate = std::max(rate, 0);
    g_keyboard.repeatDelay = std::max(delay, 0);
    if (g_keyboard.repeatRate == 0) {
        g_keyboard.repeatKey = 0;
    }
}
const wl_keyboard_listener kKeyboardListener{.keymap = KeyboardKeymap,
                                             .enter = KeyboardEnter,
                                             .leave = KeyboardLeave,
                                             .key = KeyboardKey,
                                             .modifiers = KeyboardModifiers,
                                             .repeat_info = KeyboardRepeatInfo};

}  // namespace

void KeyboardCapability(wl_seat* seat, bool present) {
    if (present && g_keyboard.keyboard == nullptr) {
        g_keyboard.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(g_keyboard.keyboard, &kKeyboardListener, nullptr);
    } else if (!present && g_keyboard.keyboard != nullptr) {
        Release(g_keyboard.keyboard);
        g_keyboard.keyboard = nullptr;
        g_keyboard.window = nullptr;
        // No release will come from a keyboard that is gone, so the repeat has to end here.
        g_keyboard.repeatKey = 0;
    }
}

// Effective takes in held, latched and locked modifiers. The comparison with 0 matters: xkbcommon
// returns -1 for a name the keymap lacks, which a plain truth test would take as held.
WPARAM HeldModifierKeys() {
    WPARAM held = 0;
    if (g_keyboard.state != nullptr) {
        if (xkb_state_mod_name_is_active(g_keyboard.state, XKB_MOD_NAME_SHIFT,
                                         XKB_STATE_MODS_EFFECTIVE) > 0) {
            held |= MK_SHIFT;
        }
        if (xkb_state_mod_name_is_active(g_keyboard.state, XKB_MOD_NAME_CTRL,
                                         XKB_STATE_MODS_EFFECTIVE) > 0) {
            held |= MK_CONTROL;
        }
    }
    return held;
}

// The repeat ends with the focus, or it would keep waking the loop for nothing.
void KeyboardWindowGone(HWND hwnd) {
    if (g_keyboard.window == hwnd) {
        g_keyboard.window = nullptr;
        g_keyboard.repeatKey = 0;
    }
}

void ForgetKeyboard() {
    if (g_keyboard.keyboard != nullptr) {
        Release(g_keyboard.keyboard);
    }
    DropKeymap();
    if (g_keyboard.context != nullptr) {
        xkb_context_unref(g_keyboard.context);
    }
    // This also puts the repeat rate and delay back to their defaults.
    g_keyboard = Keyboard{};
}

// Both sides number letters, digits and function keys in a row, so an offset is enough: c is 2
// past a and gives 'C', and F5 is 4 past F1 and gives VK_F5. Small and capital letters share a
// code.
WPARAM VirtualKeyOfSym(xkb_keysym_t sym) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) {
        return static_cast<WPARAM>('A' + (sym - XKB_KEY_a));
    }
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) {
        return static_cast<WPARAM>('A' + (sym - XKB_KEY_A));
    }
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) {
        return static_cast<WPARAM>('0' + (sym - XKB_KEY_0));
    }
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) {
        return static_cast<WPARAM>(VK_F1 + (sym - XKB_KEY_F1));
    }
    // Left and right keys share the general code, as in Windows' key messages. The 0 at the end
    // makes QueueKey drop the key.
    switch (sym) {
        case XKB_KEY_Escape:
            return VK_ESCAPE;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
            return VK_RETURN;
        case XKB_KEY_space:
            return VK_SPACE;
        case XKB_KEY_BackSpace:
            return VK_BACK;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab:
            return VK_TAB;
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R:
            return VK_SHIFT;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R:
            return VK_CONTROL;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
            return VK_MENU;
        case XKB_KEY_Pause:
            return VK_PAUSE;
        case XKB_KEY_Caps_Lock:
            return VK_CAPITAL;
        case XKB_KEY_Prior:
            return VK_PRIOR;
        case XKB_KEY_Next:
            return VK_NEXT;
        case XKB_KEY_End:
            return VK_END;
        case XKB_KEY_Home:
            return VK_HOME;
        case XKB_KEY_Left:
            return VK_LEFT;
        case XKB_KEY_Up:
            return VK_UP;
        case XKB_KEY_Right:
            return VK_RIGHT;
        case XKB_KEY_Down:
            return VK_DOWN;
        case XKB_KEY_Insert:
            return VK_INSERT;
        case XKB_KEY_Delete:
            return VK_DELETE;
        default:
            return 0;
    }
}

// A repeat that is overdue gives 0. Unclamped, 5 ms late would be -5, as a DWORD 4294967291, and
// the loop would sleep for weeks.
DWORD UntilKeyRepeat() {
    if (g_keyboard.repeatKey == 0) {
        return INFINITE;
    }
    return static_cast<DWORD>(
        std::max(TicksUntil(core::SteadyMilliseconds(), g_keyboard.repeatAt), 0));
}

void RunKeyRepeat() {
    if (g_keyboard.repeatKey == 0 || g_keyboard.repeatRate <= 0) {
        return;
    }
    const DWORD now = core::SteadyMilliseconds();
    // 25 a second gives 40 ms, and 30 gives 33. Above 1000 the division gives 0, which is raised
    // to 1 so that the next repeat still lies ahead.
    const DWORD interval = std::max(1000 / static_cast<DWORD>(g_keyboard.repeatRate), DWORD{1});
    // However late the loop comes, one repeat a turn: the queue adds up repeats itself.
    if (TicksUntil(now, g_keyboard.repeatAt) <= 0) {
        QueueKey(g_keyboard.repeatKey, true, true);
        // Counted from now, not from the time it was due: 200 ms late at 40 ms apart makes one
        // repeat and the next 40 ms on, not a burst of five.
        g_keyboard.repeatAt = now + interval;
    }
}

}  // namespace w32layer::backend::wayland
