// MessageBoxW and the modal loop that runs while a box is open.
#include "core/api_boundary.h"
#include "core/backend.h"
#include "core/waiting_calls.h"
#include "core/layer_state.h"
#include "core/window_events.h"
#include "shared/text_encoding.h"
#include "core/window_pixels.h"

#include <cstdio>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The page's standard error, each line as emscripten's stdio would hand it
// to Module.printErr, the wide text read as shared/text_encoding.h does; the
// browser carries no stdio for this one use.
// clang-format off
EM_JS(void, w32_web_tell, (const wchar_t* caption, const wchar_t* text), {
    const wide = at => {
        let out = "";
        for (let i = at >> 2; HEAPU32[i] != 0; ++i) {
            const c = HEAPU32[i];
            out += String.fromCodePoint(c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c);
        }
        return out;
    };
    for (const line of (wide(caption) + ": " + wide(text)).split("\n")) err(line);
});
// clang-format on
#endif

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

namespace {

// Where no box can be shown, the one place left to tell the user. Allocates
// nothing, so it works when memory has run out.
void TellOnStandardError(const wchar_t* caption, const wchar_t* text) {
#if defined(__EMSCRIPTEN__)
    w32_web_tell(caption, text);
#else
    WriteUtf8(stderr, caption);
    std::fputs(": ", stderr);
    WriteUtf8(stderr, text);
    std::fputc('\n', stderr);
    std::fflush(stderr);
#endif
}

}  // namespace
}  // namespace w32layer::core

using namespace w32layer::core;

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return Guarded<int>(0, [&]() -> int {
        const wchar_t* shownCaption = caption != nullptr ? caption : L"Error";  // Windows' default
        const wchar_t* shownText = text != nullptr ? text : L"";
        try {
            const auto* backend = w32layer::backend::Current();
            if (backend == nullptr) {
                TellOnStandardError(shownCaption, shownText);
                return IDOK;
            }
            // Drawing on a window DC shows at once on a desktop, so what the program
            // drew before the box is on the screen while the box is open. A present
            // that runs short only leaves the older picture.
            Guarded([] {
                for (HWND shown : LiveWindows()) {
                    w32layer::PresentIfDrawn(shown);
                }
            });
            auto window = LookUpWindow(owner);
            if (window == nullptr) {
                owner = nullptr;
            } else {
                ++window->openBoxes;  // the owner takes no input until the box is gone
                DropInput(*window);
            }
            struct EnableAgain {
                HWND owner;
                ~EnableAgain() {
                    if (auto still = LookUpWindow(owner)) {
                        --still->openBoxes;
                    }
                }
            } enableAgain{owner};
            int result =
                w32layer::backend::ShowMessageBox(*backend, owner, shownText, shownCaption, type);
            if (result != 0) {
                return result;
            }
        } catch (const std::exception&) {
            // Memory ran short for the box: say it on standard error instead.
        }
        TellOnStandardError(shownCaption, shownText);
        return 0;
    });
}
