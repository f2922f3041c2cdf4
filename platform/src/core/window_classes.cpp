// RegisterClassExW and UnregisterClassW: classes by name (compared without
// regard to the case of ASCII letters) or by atom, kept with their instance.
#include "core/api_boundary.h"
#include "core/layer_state.h"
#include "core/window_classes.h"

namespace w32layer::core {
namespace {

// ASCII letters only, as towlower does in the "C" locale a program starts in
// on Linux; musl's towlower would bring the browser build all of Unicode's
// case table, and make it disagree with Linux about other letters.
wchar_t Lower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool SameName(const std::wstring& a, LPCWSTR b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return b[i] == 0;
}

bool Matches(const WindowClass& windowClass, LPCWSTR name) {
    // An atom travels in the low 16 bits of the pointer value, so it must be told apart before
    // anything reads through the pointer.
    if (IS_INTRESOURCE(name)) {
        return windowClass.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    }
    return SameName(windowClass.name, name);
}

}  // namespace

// The caller shares ownership: the record outlives its removal from the list for as long as
// someone holds it.
std::shared_ptr<WindowClass> LookUpClass(LPCWSTR name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (auto& windowClass : State().classes) {
        if (Matches(*windowClass, name)) {
            return windowClass;
        }
    }
    return nullptr;
}

}  // namespace w32layer::core

using namespace w32layer::core;

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass) {
    return Guarded<ATOM>(0, [&]() -> ATOM {
        static ATOM nextAtom = 0xC000;  // where Windows' registered class atoms begin
        // The duplicate check goes by name alone, so a name taken by one instance is refused to
        // the others too.
        if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXW) ||
            windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
            IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == 0 ||
            LookUpClass(windowClass->lpszClassName) != nullptr) {
            return 0;
        }
        auto record = std::make_shared<WindowClass>();
        record->name = windowClass->lpszClassName;
        record->style = windowClass->style;
        record->procedure = windowClass->lpfnWndProc;
        record->instance = windowClass->hInstance;
        record->background = windowClass->hbrBackground;
        record->icon = windowClass->hIcon != nullptr ? windowClass->hIcon : windowClass->hIconSm;
        // ATOM has 16 bits: after 0xFFFF the increment gives 0, and numbering starts again at
        // 0xC000. The value 0 is thus left to mean failure.
        record->atom = nextAtom++;
        if (nextAtom == 0) {
            nextAtom = 0xC000;
        }
        State().classes.push_back(record);
        return record->atom;
    });
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    auto record = LookUpClass(className);
    if (record == nullptr || record->instance != instance) {
        return FALSE;
    }
    // A window leaves this map only after WM_NCDESTROY, so unregistering the class from within its
    // last window's WM_DESTROY still fails.
    for (auto& [hwnd, window] : State().windows) {
        if (window->windowClass == record) {
            return FALSE;  // a class with live windows stays
        }
    }
    auto& classes = State().classes;
    std::erase(classes, record);
    return TRUE;
}
