// The message pump and frame clock.
#include "app/game_window.h"
#include "app/layout.h"

void RunMainLoop() {
    GameWindow* game = g_game;
    DWORD frameTime = GetTickCount();
    MSG msg{};
    for (;;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            const DWORD now = GetTickCount();
            const DWORD sinceFrame = now - frameTime;  // unsigned, so the clock's wrap is harmless
            if (sinceFrame < layout::kFrameInterval) {
                // Sleep until the next frame is due or a message arrives, so
                // an idle game does not keep a processor busy.
                MsgWaitForMultipleObjects(0, nullptr, FALSE, layout::kFrameInterval - sinceFrame,
                                          QS_ALLINPUT);
            } else {
                RenderFrame(*game);
                frameTime = now;
            }
        }
        if (msg.message == WM_QUIT) {
            return;
        }
    }
}
