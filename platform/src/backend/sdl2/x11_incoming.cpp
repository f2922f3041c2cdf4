#include "backend/sdl2/x11_incoming.h"

#include "backend/sdl2/x11_library.h"
#include "backend/sdl2/x11_wire_hook.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace w32layer::backend::x11 {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

struct Atoms {
    Atom protocols = None, deleteWindow = None, ping = None, takeFocus = None;
    Atom wakeUp = None;  // SDL's own, sent to its windows by SDL_WaitEvent's wake-up
    Atom state = None, frameExtents = None;
    Atom keyboardState = None;  // XKLAVIER_STATE, which SDL reads the keyboard anew on
    Atom timestamp = None;      // the layer's own, whose notice ServerTime waits for
    std::array<Atom, 8> dragAndDrop{};
};

// The largest frame edge believed; SDL adds the frame to positions in int.
constexpr long kLargestFrameEdge = 4096;
// With this many events waiting in Xlib's queue, what other clients send and
// notices of properties nobody reads go: a flood of them is held nowhere.
constexpr int kCrowded = 4096;

Display* g_display = nullptr;  // the display the checks are on
Atoms g_atoms;
int g_randrBase = -1;           // RandR's first event, -1 without RandR
std::vector<Window> g_windows;  // the layer's windows on g_display

// Property notices held back for their check: one per window and property,
// in a fixed store, as they are taken inside Xlib's conversion, where nothing
// may throw.
struct Held {
    Window window = 0;
    Atom atom = None;
    XEvent event{};
};
constexpr std::size_t kHeldMost = 16;
std::array<Held, kHeldMost> g_held{};
std::size_t g_heldCount = 0;

bool Ours(Window window) {
    return std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end();
}

void Hold(const XEvent& event) {
    const Window window = event.xproperty.window;
    const Atom atom = event.xproperty.atom;
    for (std::size_t i = 0; i < g_heldCount; ++i) {
        if (g_held[i].window == window && g_held[i].atom == atom) {
            g_held[i].event = event;  // the latest change; the property is read anew anyway
            return;
        }
    }
    if (g_heldCount < kHeldMost) {
        g_held[g_heldCount++] = Held{window, atom, event};
    }
}

bool KeepClientMessage(const XClientMessageEvent& message) {
    const Atoms& atoms = g_atoms;
    // The game takes no drops: SDL's drag and drop reads atom names and
    // properties the sender chose, on any window it knows.
    if (std::find(atoms.dragAndDrop.begin(), atoms.dragAndDrop.end(), message.message_type) !=
        atoms.dragAndDrop.end()) {
        return false;
    }
    if (!Ours(message.window)) {
        return true;  // Xlib's own windows (an input method's) have their own protocols
    }
    if (message.message_type == atoms.protocols) {
        const Atom protocol = static_cast<Atom>(message.data.l[0]);
        return message.format == 32 && (protocol == atoms.deleteWindow || protocol == atoms.ping ||
                                        protocol == atoms.takeFocus);
    }
    return message.message_type == atoms.wakeUp && message.format == 8;
}

// Whether the event may go on to Xlib's queue; a held property notice may not.
bool Keep(const XEvent& event) {
    const bool sent = event.xany.send_event != 0;  // by a client, through XSendEvent
    if (Xlib()->XQLength(g_display) >= kCrowded &&
        (sent || (event.type == PropertyNotify && event.xproperty.atom != g_atoms.state &&
                  event.xproperty.atom != g_atoms.frameExtents &&
                  event.xproperty.atom != g_atoms.keyboardState &&
                  event.xproperty.atom != g_atoms.timestamp))) {
        return false;
    }
    switch (event.type) {
        case ClientMessage:
            return KeepClientMessage(event.xclient);
        case PropertyNotify:
            if (sent) {
                return false;  // only the server reports a change
            }
            if (Ours(event.xproperty.window) && (event.xproperty.atom == g_atoms.state ||
                                                 event.xproperty.atom == g_atoms.frameExtents)) {
                Hold(event);
                return false;
            }
            return true;
        case SelectionNotify:
            return !Ours(event.xselection.requestor);  // answers to drops only
        case DestroyNotify:
        case UnmapNotify:
        case MapNotify:
        case ReparentNotify:
        case MappingNotify:
        case KeymapNotify:
            return !sent;
        default:
            if (g_randrBase >= 0 && (event.type == g_randrBase || event.type == g_randrBase + 1)) {
                return !sent;  // screen and output changes come from the server
            }
            return true;
    }
}

}  // namespace

bool PassesChecks(const XEvent& event) {
    return Keep(event);
}

namespace {

Bool Unwanted(Display*, XEvent* event, XPointer) {
    return Keep(*event) ? False : True;
}

void Intern(Display* display) {
    const XlibCalls& xlib = *Xlib();
    auto atom = [&](const char* name) { return xlib.XInternAtom(display, name, False); };
    Atoms atoms;
    atoms.protocols = atom("WM_PROTOCOLS");
    atoms.deleteWindow = atom("WM_DELETE_WINDOW");
    atoms.ping = atom("_NET_WM_PING");
    atoms.takeFocus = atom("WM_TAKE_FOCUS");
    atoms.wakeUp = atom("_SDL_WAKEUP");
    atoms.state = atom("_NET_WM_STATE");
    atoms.frameExtents = atom("_NET_FRAME_EXTENTS");
    atoms.keyboardState = atom("XKLAVIER_STATE");
    atoms.timestamp = atom("_W32LAYER_TIMESTAMP");
    const char* const dragAndDrop[] = {"XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave",
                                       "XdndDrop",  "XdndFinished", "XdndAware",  "XdndSelection"};
    for (std::size_t i = 0; i < atoms.dragAndDrop.size(); ++i) {
        atoms.dragAndDrop[i] = atom(dragAndDrop[i]);
    }
    g_atoms = atoms;
}

void Install(Display* display) {
    const XlibCalls& xlib = *Xlib();
    g_display = display;
    Intern(display);
    int opcode = 0, firstEvent = 0, firstError = 0;
    g_randrBase =
        xlib.XQueryExtension(display, "RANDR", &opcode, &firstEvent, &firstError) ? firstEvent : -1;
    std::vector<int> types = {ClientMessage,  PropertyNotify, SelectionNotify,
                              DestroyNotify,  UnmapNotify,    MapNotify,
                              ReparentNotify, MappingNotify,  KeymapNotify};
    if (g_randrBase >= 0 && g_randrBase + 1 < 128) {
        types.push_back(g_randrBase);
        types.push_back(g_randrBase + 1);
    }
    HookWire(display, WireJob::kCheck, types);
    // What Xlib read before the checks were in place passes them too.
    XEvent dropped;
    while (xlib.XCheckIfEvent(display, &dropped, Unwanted, nullptr)) {
    }
}

// Whether SDL may read the property as it reads it on a notice.
bool Sound(Window window, Atom atom) {
    const XlibCalls& xlib = *Xlib();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const bool extents = atom == g_atoms.frameExtents;
    // SDL's own request: 16 items of the frame, 1024 of the state.
    if (xlib.XGetWindowProperty(g_display, window, atom, 0, extents ? 16 : 1024, False,
                                AnyPropertyType, &type, &format, &count, &after,
                                &value) != Success) {
        return false;  // gone meanwhile
    }
    bool sound = true;
    if (!extents && type == XA_ATOM) {
        sound = format == 32;  // read as an array of Atom
    } else if (extents && type == XA_CARDINAL) {
        sound = format == 32;  // read as four longs when there are four
        if (sound && count == 4 && value != nullptr) {
            const long* edges = reinterpret_cast<const long*>(value);
            sound = std::all_of(edges, edges + 4,
                                [](long edge) { return edge >= 0 && edge <= kLargestFrameEdge; });
        }
    }
    if (value != nullptr) {
        xlib.XFree(value);
    }
    return sound;
}

#endif

}  // namespace

void CheckEventsFor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    if (Xlib() == nullptr || !X11WindowOf(window, display, id)) {
        return;
    }
    if (g_display != display) {
        g_windows.clear();
        g_heldCount = 0;
    }
    if (!Ours(id)) {
        g_windows.push_back(id);
    }
    if (g_display != display) {
        Install(display);
    }
#else
    (void)window;
#endif
}

void StopCheckingFor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    if (g_display == nullptr || !X11WindowOf(window, display, id) || display != g_display) {
        return;
    }
    std::erase(g_windows, id);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < g_heldCount; ++i) {
        if (g_held[i].window != id) {
            g_held[kept++] = g_held[i];
        }
    }
    g_heldCount = kept;
#else
    (void)window;
#endif
}

void StopChecking() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // The hooks go with the display, which SDL_Quit closes.
    g_display = nullptr;
    g_windows.clear();
    g_heldCount = 0;
    g_randrBase = -1;
    UnhookWire(WireJob::kCheck);
#endif
}

bool PropertiesHeld() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return g_display != nullptr && g_heldCount > 0;
#else
    return false;
#endif
}

bool PassCheckedProperties(void (*pump)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_display == nullptr || g_heldCount == 0) {
        return false;
    }
    const XlibCalls& xlib = *Xlib();
    // Nobody changes a property between the look here and SDL's read.
    xlib.XGrabServer(g_display);
    std::array<XEvent, kHeldMost> passed{};
    std::size_t count = 0;
    const std::array<Held, kHeldMost> held = g_held;
    const std::size_t heldCount = g_heldCount;
    g_heldCount = 0;
    for (std::size_t i = 0; i < heldCount; ++i) {
        if (Ours(held[i].window) && Sound(held[i].window, held[i].atom)) {
            passed[count++] = held[i].event;
        }
    }
    // Put back at the queue's head: last first, so they come in their order.
    for (std::size_t i = count; i > 0; --i) {
        xlib.XPutBackEvent(g_display, &passed[i - 1]);
    }
    if (count > 0) {
        pump();
    }
    xlib.XUngrabServer(g_display);
    xlib.XFlush(g_display);
    return true;
#else
    (void)pump;
    return false;
#endif
}

}  // namespace w32layer::backend::x11
