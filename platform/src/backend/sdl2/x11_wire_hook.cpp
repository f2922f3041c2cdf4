/*
 * Puts Convert in place of Xlib's wire conversion for chosen event types and runs up to two tests
 * on the result. HookWire stores the earlier conversion of a type and sets the job's bit for it;
 * Convert calls that conversion first, then the tests whose bits are set; UnhookWire clears a
 * job's bits. The tables are shared by both jobs and serve one display at a time.
 */
#include "backend/sdl2/x11_wire_hook.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>

namespace w32layer::backend::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

constexpr std::uint8_t kCheck = 1;
constexpr std::uint8_t kTakeInput = 2;

constexpr std::uint8_t RoleOf(WireJob job) {
    return job == WireJob::kCheck ? kCheck : kTakeInput;
}

// Core event types below 64, an extension's (RandR's) above; 7 bits in all.
constexpr std::size_t kTypes = 128;

Display* g_display = nullptr;
std::array<WireToEvent, kTypes> g_previous{};  // Xlib's own conversion of each type hooked
std::array<std::uint8_t, kTypes> g_roles{};    // what the hook does for each type

Bool Convert(Display* display, XEvent* event, xEvent* wire) {
    // The top bit marks an event sent by XSendEvent and is no part of the type: 0xA1 becomes 0x21,
    // a ClientMessage.
    const auto type = static_cast<std::size_t>(wire->u.u.type & 0x7f);
    const WireToEvent previous = g_previous[type];
    if (previous == nullptr || !previous(display, event, wire)) {
        return False;
    }
    // The check runs before the input test, so an event it drops is not taken as input.
    if ((g_roles[type] & kCheck) != 0 && !PassesChecks(*event)) {
        return False;
    }
    if ((g_roles[type] & kTakeInput) != 0 && TakenAsInput(*event)) {
        return False;
    }
    return True;
}

}  // namespace

void HookWire(Display* display, WireJob job, std::span<const int> types) {
    if (g_display != display) {
        g_display = display;
        g_previous.fill(nullptr);
        g_roles.fill(0);
    }
    for (int type : types) {
        if (type < 0 || static_cast<std::size_t>(type) >= kTypes) {
            continue;
        }
        const auto index = static_cast<std::size_t>(type);
        if (g_roles[index] == 0) {
            g_previous[index] = Xlib()->XESetWireToEvent(display, type, Convert);
        }
        g_roles[index] |= RoleOf(job);
    }
}

void UnhookWire(WireJob job) {
    bool left = false;
    for (std::uint8_t& roles : g_roles) {
        roles &= static_cast<std::uint8_t>(~RoleOf(job));
        left = left || roles != 0;
    }
    if (!left) {
        g_display = nullptr;
        g_previous.fill(nullptr);
    }
}

#endif

}  // namespace w32layer::backend::x11
