#include "backend/wayland/input.h"

#include "backend/wayland/boxes.h"
#include "backend/wayland/connection.h"
#include "backend/wayland/windows.h"
#include "core/program_instance.h"
#include "core/window_events.h"
#include "shared/wrapping_clock.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace w32layer::backend::wayland {
namespace {

struct Seat {
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    HWND pointerWindow = nullptr;
    HWND keyboardWindow = nullptr;
    WPARAM buttons = 0;  // MK_ flags of the buttons held
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    // The held key that repeats, and when it next does.
    std::uint32_t repeatKey = 0;
    DWORD repeatAt = 0;
    int repeatRate = 25;  // per second; 0: keys do not repeat
    int repeatDelay = 600;
};
Seat g_seat;

// The client pixel under a position in window units.
int ClientAt(HWND hwnd, wl_fixed_t at) {
    const Window* window = Find(hwnd);
    const double units = wl_fixed_to_double(at);
    if (window == nullptr) {
        return static_cast<int>(std::floor(units));
    }
    return window->scale.ToClient(static_cast<long long>(std::floor(units * window->scale.factor)));
}

void Release(wl_pointer* pointer) {
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(pointer);
    } else {
        wl_pointer_destroy(pointer);
    }
}
void Release(wl_keyboard* keyboard) {
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard);
    } else {
        wl_keyboard_destroy(keyboard);
    }
}

WPARAM MouseKeyState() {
    WPARAM state = g_seat.buttons;
    if (g_seat.state != nullptr) {
        if (xkb_state_mod_name_is_active(g_seat.state, XKB_MOD_NAME_SHIFT,
                                         XKB_STATE_MODS_EFFECTIVE) > 0) {
            state |= MK_SHIFT;
        }
        if (xkb_state_mod_name_is_active(g_seat.state, XKB_MOD_NAME_CTRL,
                                         XKB_STATE_MODS_EFFECTIVE) > 0) {
            state |= MK_CONTROL;
        }
    }
    return state;
}

wl_fixed_t g_pointerX = 0;
wl_fixed_t g_pointerY = 0;

void NotePointer(wl_fixed_t x, wl_fixed_t y) {
    g_pointerX = x;
    g_pointerY = y;
    const HWND hwnd = g_seat.pointerWindow;
    core::SetCursorPosition(ClientAt(hwnd, x), ClientAt(hwnd, y));
}

// The pointer over the layer's windows: an arrow of its own, in a small shm
// buffer at the outputs' scale, as a surface that names none shows whatever
// the compositor last drew there. (libwayland-cursor would load every
// cursor of the user's theme into shared memory for it.)
constexpr const char* kArrow[] = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......",
    "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..",
    "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWB.BWWB...", "BWB..BWWB...",
    "BB....BWWB..", "B.....BWWB..", ".......BWWB.", ".......BBB..",
};
constexpr int kArrowWidth = 12;
constexpr int kArrowHeight = static_cast<int>(sizeof(kArrow) / sizeof(kArrow[0]));

struct Arrow {
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    int scale = 0;
};
Arrow g_arrow;

void DropArrow() {
    if (g_arrow.surface != nullptr) {
        wl_surface_destroy(g_arrow.surface);
    }
    if (g_arrow.buffer != nullptr) {
        wl_buffer_destroy(g_arrow.buffer);
    }
    g_arrow = Arrow{};
}

// The arrow's pixels at a whole scale, premultiplied ARGB, in a buffer of its own.
wl_buffer* ArrowBuffer(int scale) {
    const int width = kArrowWidth * scale;
    const int height = kArrowHeight * scale;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    const int fd = memfd_create("pointer-arrow", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    void* mapped = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (mapped == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(mapped);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char cell = kArrow[y / scale][x / scale];
            pixels[y * width + x] = cell == 'B' ? 0xFF000000u : cell == 'W' ? 0xFFFFFFFFu : 0u;
        }
    }
    munmap(mapped, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(Connection().shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void ShowArrow(wl_pointer* pointer, std::uint32_t serial) {
    const int scale = LargestOutputScale();
    if (g_arrow.scale != scale) {
        DropArrow();
        g_arrow.scale = scale;
        g_arrow.buffer = ArrowBuffer(scale);
        if (g_arrow.buffer != nullptr) {
            g_arrow.surface = wl_compositor_create_surface(Connection().compositor);
            wl_surface_set_buffer_scale(g_arrow.surface, scale);
            wl_surface_attach(g_arrow.surface, g_arrow.buffer, 0, 0);
            wl_surface_damage(g_arrow.surface, 0, 0, INT32_MAX, INT32_MAX);
            wl_surface_commit(g_arrow.surface);
        }
    }
    if (g_arrow.surface != nullptr) {
        wl_pointer_set_cursor(pointer, serial, g_arrow.surface, 0, 0);  // the tip
    }
}

void PointerEnter(void*, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                  wl_fixed_t x, wl_fixed_t y) {
    ShowArrow(pointer, serial);
    const Window* window = FindBySurface(surface);
    g_seat.pointerWindow = window != nullptr ? window->hwnd : nullptr;
    NotePointer(x, y);
}
void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {
    g_seat.pointerWindow = nullptr;
}
void PointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    NotePointer(x, y);
    const HWND hwnd = g_seat.pointerWindow;
    if (hwnd != nullptr) {
        core::QueueMouseMove(hwnd, MouseKeyState(),
                             core::MouseLParam(ClientAt(hwnd, x), ClientAt(hwnd, y)));
    }
}
void PointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                   std::uint32_t state) {
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    UINT message = 0;
    WPARAM flag = 0;
    switch (button) {
        case BTN_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            flag = MK_LBUTTON;
            break;
        case BTN_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            flag = MK_RBUTTON;
            break;
        case BTN_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            flag = MK_MBUTTON;
            break;
        default:
            return;
    }
    g_seat.buttons = down ? (g_seat.buttons | flag) : (g_seat.buttons & ~flag);
    const HWND hwnd = g_seat.pointerWindow;
    if (hwnd != nullptr) {
        core::QueueInput(hwnd, message, MouseKeyState(),
                         core::MouseLParam(ClientAt(hwnd, g_pointerX), ClientAt(hwnd, g_pointerY)));
    }
}
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener kPointerListener{.enter = PointerEnter,
                                           .leave = PointerLeave,
                                           .motion = PointerMotion,
                                           .button = PointerButton,
                                           .axis = PointerAxis,
                                           .frame = PointerFrame,
                                           .axis_source = PointerAxisSource,
                                           .axis_stop = PointerAxisStop,
                                           .axis_discrete = PointerAxisDiscrete,
                                           .axis_value120 = nullptr};  // version 8, not bound

void DropKeymap() {
    if (g_seat.state != nullptr) {
        xkb_state_unref(g_seat.state);
        g_seat.state = nullptr;
    }
    if (g_seat.keymap != nullptr) {
        xkb_keymap_unref(g_seat.keymap);
        g_seat.keymap = nullptr;
    }
}

void KeyboardKeymap(void*, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                    std::uint32_t size) {
    DropKeymap();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) {
        return;
    }
    if (g_seat.context == nullptr) {
        g_seat.context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    }
    if (g_seat.context != nullptr) {
        // The text ends with a NUL within size.
        g_seat.keymap =
            xkb_keymap_new_from_buffer(g_seat.context, static_cast<const char*>(text), size - 1,
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    munmap(text, size);
    if (g_seat.keymap != nullptr) {
        g_seat.state = xkb_state_new(g_seat.keymap);
    }
}

void KeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    const Window* window = FindBySurface(surface);
    g_seat.keyboardWindow = window != nullptr ? window->hwnd : nullptr;
}
void KeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {
    g_seat.keyboardWindow = nullptr;
    g_seat.repeatKey = 0;
}

// The key's symbol on the first level of the current layout.
xkb_keysym_t PlainSym(xkb_keycode_t code) {
    if (g_seat.keymap == nullptr || g_seat.state == nullptr) {
        return XKB_KEY_NoSymbol;
    }
    const xkb_layout_index_t layout = xkb_state_key_get_layout(g_seat.state, code);
    const xkb_keysym_t* syms = nullptr;
    if (layout == XKB_LAYOUT_INVALID ||
        xkb_keymap_key_get_syms_by_level(g_seat.keymap, code, layout, 0, &syms) < 1) {
        return XKB_KEY_NoSymbol;
    }
    return syms[0];
}

void QueueKey(xkb_keycode_t code, bool down, bool repeat) {
    const WPARAM key = VirtualKeyOfSym(PlainSym(code));
    HWND target = g_seat.keyboardWindow;
    if (key == 0 || target == nullptr) {
        return;
    }
    if (HWND box = ModalBoxOf(target)) {
        target = box;
    }
    core::QueueInput(target, down ? WM_KEYDOWN : WM_KEYUP, key,
                     core::KeyLParam(key, !down || repeat, !down));
}

void KeyboardKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                 std::uint32_t state) {
    const xkb_keycode_t code = key + 8;  // evdev to XKB
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    QueueKey(code, down, false);
    if (down && g_seat.repeatRate > 0 && g_seat.keymap != nullptr &&
        xkb_keymap_key_repeats(g_seat.keymap, code)) {
        g_seat.repeatKey = code;
        g_seat.repeatAt = core::SteadyMilliseconds() + static_cast<DWORD>(g_seat.repeatDelay);
    } else if (!down && code == g_seat.repeatKey) {
        g_seat.repeatKey = 0;
    }
}
void KeyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                       std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    if (g_seat.state != nullptr) {
        xkb_state_update_mask(g_seat.state, depressed, latched, locked, 0, 0, group);
    }
}
void KeyboardRepeatInfo(void*, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    g_seat.repeatRate = std::max(rate, 0);
    g_seat.repeatDelay = std::max(delay, 0);
    if (g_seat.repeatRate == 0) {
        g_seat.repeatKey = 0;
    }
}
const wl_keyboard_listener kKeyboardListener{.keymap = KeyboardKeymap,
                                             .enter = KeyboardEnter,
                                             .leave = KeyboardLeave,
                                             .key = KeyboardKey,
                                             .modifiers = KeyboardModifiers,
                                             .repeat_info = KeyboardRepeatInfo};

void Capabilities(void*, wl_seat* seat, std::uint32_t capabilities) {
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (pointer && g_seat.pointer == nullptr) {
        g_seat.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(g_seat.pointer, &kPointerListener, nullptr);
    } else if (!pointer && g_seat.pointer != nullptr) {
        Release(g_seat.pointer);
        g_seat.pointer = nullptr;
        g_seat.pointerWindow = nullptr;
        g_seat.buttons = 0;
    }
    if (keyboard && g_seat.keyboard == nullptr) {
        g_seat.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(g_seat.keyboard, &kKeyboardListener, nullptr);
    } else if (!keyboard && g_seat.keyboard != nullptr) {
        Release(g_seat.keyboard);
        g_seat.keyboard = nullptr;
        g_seat.keyboardWindow = nullptr;
        g_seat.repeatKey = 0;
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{.capabilities = Capabilities, .name = SeatName};

}  // namespace

void SeatAppeared(wl_seat* seat) {
    wl_seat_add_listener(seat, &kSeatListener, nullptr);
}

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

DWORD UntilKeyRepeat() {
    if (g_seat.repeatKey == 0) {
        return INFINITE;
    }
    return static_cast<DWORD>(std::max(TicksUntil(core::SteadyMilliseconds(), g_seat.repeatAt), 0));
}

void RunKeyRepeat() {
    if (g_seat.repeatKey == 0 || g_seat.repeatRate <= 0) {
        return;
    }
    const DWORD now = core::SteadyMilliseconds();
    const DWORD interval = std::max(1000 / static_cast<DWORD>(g_seat.repeatRate), DWORD{1});
    // However late the loop comes, one repeat a turn: the queue adds up repeats itself.
    if (TicksUntil(now, g_seat.repeatAt) <= 0) {
        QueueKey(g_seat.repeatKey, true, true);
        g_seat.repeatAt = now + interval;
    }
}

void WindowGone(HWND hwnd) {
    if (g_seat.pointerWindow == hwnd) {
        g_seat.pointerWindow = nullptr;
    }
    if (g_seat.keyboardWindow == hwnd) {
        g_seat.keyboardWindow = nullptr;
        g_seat.repeatKey = 0;
    }
}

void ForgetSeat() {
    if (g_seat.pointer != nullptr) {
        Release(g_seat.pointer);
    }
    if (g_seat.keyboard != nullptr) {
        Release(g_seat.keyboard);
    }
    DropKeymap();
    DropArrow();
    if (g_seat.context != nullptr) {
        xkb_context_unref(g_seat.context);
    }
    g_seat = Seat{};
}

}  // namespace w32layer::backend::wayland
