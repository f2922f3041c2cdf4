// Start-up and release of the application object.
#include "app/game_window.h"
#include "app/layout.h"

GameWindow* g_game = nullptr;
HBITMAP g_bmpHuman = nullptr;
HBITMAP g_bmpComputer = nullptr;

namespace {

// The overlapped-window set without a maximize box.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 480;

// The score's face name, requested exactly as it stands; the face that draws
// the score is whichever the font mapper picks for it.
constexpr wchar_t kScoreFaceName[] = {0xFF8E, 0xFF62, 0xFF88, 0x6A30, 0xFF85, 0xFF7A, 0xFF9A, 0};

}  // namespace

GameWindow* GameWindow::Create(HINSTANCE instance) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof(WNDCLASSEXW);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = layout::kGameName;
    windowClass.hIconSm = windowClass.hIcon;

    // Without its own class or without a window the game could never be
    // closed, so stop here and let WinMain report it.
    if (RegisterClassExW(&windowClass) == 0) {
        return this;
    }
    hwnd = CreateWindowExW(0, layout::kGameName, layout::kGameName, kWindowStyle, CW_USEDEFAULT,
                           CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr, instance,
                           nullptr);
    if (hwnd == nullptr) {
        return this;
    }
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);

    scoreFont = CreateFontW(50, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            kScoreFaceName);
    backgroundBrush = CreateSolidBrush(layout::kBackgroundColor);
    markBrush = CreateSolidBrush(layout::kMarkColor);

    board = new Board{};
    board->Reset();

    g_bmpHuman = LoadBitmapW(instance, L"ICO1");
    g_bmpComputer = LoadBitmapW(instance, L"ICO2");
    return this;
}

GameWindow::~GameWindow() {
    if (board != nullptr) {
        delete board;
    }
    DeleteObject(scoreFont);
    DeleteObject(backgroundBrush);
    DeleteObject(markBrush);
    UnregisterClassW(layout::kGameName, windowClass.hInstance);
}
