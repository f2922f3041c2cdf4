// GetTickCount and the module handle, and the shared system icons and cursors.
#include "core/backend.h"
#include "core/program_instance.h"
#include "shared/system_icons.h"

#include <chrono>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace w32layer::core {

HINSTANCE ProgramInstance() {
    // Where Windows loads an executable by default; any stable non-null value serves.
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x00400000));
}

DWORD SteadyMilliseconds() {
#if defined(__EMSCRIPTEN__)
    // performance.now(), which the browser's steady_clock reads too, without
    // the C library's clock in the download.
    return static_cast<DWORD>(static_cast<std::uint64_t>(emscripten_get_now()));
#else
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms));  // wraps like Windows' count
#endif
}

}  // namespace w32layer::core

DWORD WINAPI GetTickCount() {
    // The clock of the backend in use (the headless one's is fake), a steady
    // one before any has started.
    if (const auto* backend = w32layer::backend::CurrentIfStarted()) {
        return backend->tickCount();
    }
    return w32layer::core::SteadyMilliseconds();
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
    return moduleName == nullptr ? w32layer::core::ProgramInstance() : nullptr;
}

namespace {

// Shared icons and cursors are identified by their resource number and need
// no release; backends draw the icons from shared/system_icons.h.
template <typename Handle>
Handle SharedResource(HINSTANCE instance, LPCWSTR name, std::uintptr_t base) {
    if (instance != nullptr || !IS_INTRESOURCE(name)) {
        return nullptr;  // the program's own icon and cursor resources are not loaded
    }
    auto id = reinterpret_cast<std::uintptr_t>(name);
    if (id < 32512 || id > 32700) {
        return nullptr;
    }
    return reinterpret_cast<Handle>(base + id * 16);
}

}  // namespace

HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
    return SharedResource<HICON>(instance, name, w32layer::kSharedIconBase);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    return SharedResource<HCURSOR>(instance, name, 0x30000000);
}
