// The process entry point.
#include "app/game_window.h"
#include "app/layout.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*showCommand*/) {
    g_game = (new GameWindow{})->Create(instance);

    // Without a window no WM_QUIT would ever come and the loop would never
    // end; say so and give up instead.
    if (g_game->hwnd == nullptr) {
        MessageBoxW(nullptr, L"The game window could not be created.", layout::kGameName,
                    MB_OK | MB_ICONERROR);
        delete g_game;
        g_game = nullptr;
        return 1;
    }

    RunMainLoop();

    if (g_game != nullptr) {
        delete g_game;
    }
    return 0;
}
