/*
 * Looks up the libX11 and libXi functions by name on first use and keeps each set in a static
 * table. A table is handed out only when every name in its list was found, so callers test one
 * pointer and not each function.
 */
#include "backend/sdl2/x11_library.h"

#include <dlfcn.h>

namespace w32layer::backend::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// `function` from `library`; true when found.
template <typename Function>
bool LookUp(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

const XlibCalls* Xlib() {
    static const XlibCalls* found = []() -> const XlibCalls* {
        static XlibCalls calls;
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return nullptr;
        }
        bool all = true;
// The lookup stands left of &&, so the later names are still looked up after one has failed.
#define X11_CALL(name) all = LookUp(library, #name, calls.name) && all;
#define X11_CALL_OF_TYPE(name, type) X11_CALL(name)
#define XI2_CALL(name)
#include "backend/sdl2/x11_calls.h"
#undef X11_CALL
#undef X11_CALL_OF_TYPE
#undef XI2_CALL
        return all ? &calls : nullptr;
    }();
    return found;
}

const XInput2Calls* XInput2() {
    static const XInput2Calls* found = []() -> const XInput2Calls* {
        static XInput2Calls calls;
        // RTLD_NOLOAD gives a handle only when the library is already loaded. The nullptr is kept
        // like a table, so a call made too early leaves XInput 2 off for the whole run.
        void* library = dlopen("libXi.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr) {
            return nullptr;
        }
        bool all = true;
#define X11_CALL(name)
#define X11_CALL_OF_TYPE(name, type)
#define XI2_CALL(name) all = LookUp(library, #name, calls.name) && all;
#include "backend/sdl2/x11_calls.h"
#undef X11_CALL
#undef X11_CALL_OF_TYPE
#undef XI2_CALL
        dlclose(library);  // still loaded: SDL holds it
        return all ? &calls : nullptr;
    }();
    return found;
}
#endif

}  // namespace w32layer::backend::x11
