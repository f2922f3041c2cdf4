// MessageBoxW and the modal loop that runs while a box is open.
#include "backend/backend.h"
#include "core/layer_state.h"
#include "core/utf8.h"
#include "core/window_events.h"
#include "shared/window_pixels.h"

#include <cstdio>

namespace w32layer::core {

void RunModalLoop(const std::function<bool()>& finished, const std::function<DWORD()>& waitLimit) {
    for (;;) {
        if (finished()) {
            return;
        }
        MSG msg{};
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The outer loop must see it too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        if (finished()) {
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, waitLimit(), QS_ALLINPUT);
    }
}

}  // namespace w32layer::core

using namespace w32layer::core;

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::wstring body = text != nullptr ? text : L"";
    std::wstring title = caption != nullptr ? caption : L"Error";  // Windows' default caption
    const auto* backend = w32layer::backend::Current();
    if (backend == nullptr) {
        // No display at all: the one place left to tell the user.
        std::string line = ToUtf8(title) + ": " + ToUtf8(body) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        return IDOK;
    }
    // Drawing on a window DC shows at once on a desktop, so what the program
    // drew before the box is on the screen while the box is open.
    for (HWND shown : LiveWindows()) {
        w32layer::PresentIfDrawn(shown);
    }
    auto window = LookUpWindow(owner);
    if (window == nullptr) {
        owner = nullptr;
    } else {
        ++window->openBoxes;  // the owner takes no input until the box is gone
        DropInput(*window);
    }
    int result = backend->messageBox(owner, body, title, type);
    if (auto still = LookUpWindow(owner)) {
        --still->openBoxes;
    }
    return result;
}
