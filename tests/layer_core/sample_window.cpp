// A small Win32 program that draws with every supported GDI call, for the
// end-to-end runs: the same picture must come out on a real display and on
// the headless backend. A click on the left square turns it red; M opens a
// message box; Escape closes the window. With SAMPLE_DUMP=<file> it writes its
// first frame, read back through GetPixel, as a binary PPM and closes. With
// SAMPLE_REDRAW_MS=<n> it redraws the unchanged picture every n ms, waiting
// in between, as a game's frame loop does. With SAMPLE_ADDRESS_ROOM_KIB=<n>
// it starts with only n KiB of address space to spare (RLIMIT_AS).
#include <windows.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The picture is smaller than the client area: of 416 x 271, a strip 16 wide at the right and 31
// high at the bottom stays in the class's gray brush.
constexpr int kWidth = 400;
constexpr int kHeight = 240;
bool g_clicked = false;
// Starts true so the first idle pass of the loop draws. Later a click on the square, a closed
// message box or an elapsed redraw interval sets it again.
bool g_dirty = true;
HFONT g_font = nullptr;

// Composes the whole picture in a memory DC and copies it to the window with one BitBlt, so no
// half-drawn state reaches the screen. Every object but g_font is made and freed within the call.
void RenderFrame(HWND hwnd) {
    HDC window = GetDC(hwnd);
    HDC back = CreateCompatibleDC(window);
    // Made compatible with the window, not with back: a fresh memory DC holds a 1 x 1 monochrome
    // bitmap, and a bitmap compatible with that would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
    SelectObject(back, bitmap);
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    RECT all{0, 0, kWidth, kHeight};
    FillRect(back, &all, green);

    // A small picture blitted from a second memory DC.
    HDC tile = CreateCompatibleDC(back);
    HBITMAP tileBitmap = CreateCompatibleBitmap(window, 40, 40);
    SelectObject(tile, tileBitmap);
    HBRUSH square = CreateSolidBrush(g_clicked ? RGB(255, 0, 0) : RGB(0, 0, 255));
    RECT tileArea{0, 0, 40, 40};
    FillRect(tile, &tileArea, square);
    // The tile covers 20 to 59 on both axes, the same square that WM_LBUTTONDOWN tests. Move one
    // and the other must follow.
    BitBlt(back, 20, 20, 40, 40, tile, 0, 0, SRCCOPY);
    // The DC goes first, because a bitmap cannot be deleted while it is selected into a DC.
    DeleteDC(tile);
    DeleteObject(tileBitmap);

    HBRUSH mark = CreateSolidBrush(RGB(190, 239, 255));
    SelectObject(back, mark);
    Ellipse(back, 80, 20, 120, 60);
    // Five vertical lines, at x = 20, 70, 120, 170 and 220. LineTo leaves out its end point, so
    // each covers y 80 to 179 and the base line at y 180 closes them.
    for (int x = 20; x <= 220; x += 50) {
        MoveToEx(back, x, 80, nullptr);
        LineTo(back, x, 180);
    }
    MoveToEx(back, 20, 180, nullptr);
    // The end is 221 so that the last pixel drawn is x = 220, under the fifth vertical line.
    LineTo(back, 221, 180);

    SelectObject(back, g_font);
    SetBkMode(back, TRANSPARENT);
    SetTextColor(back, RGB(255, 255, 255));
    RECT text{240, 20, 390, 80};
    DrawTextW(back, L"42:17", 5, &text, DT_CENTER);
    SetTextColor(back, RGB(0, 0, 0));
    RECT second{240, 90, 390, 200};
    // A length of -1 reads up to the terminating null. Without DT_SINGLELINE the newline breaks
    // the text into two lines, each centred.
    DrawTextW(back, L"Line one\nLine two", -1, &second, DT_CENTER);

    BitBlt(window, 0, 0, kWidth, kHeight, back, 0, 0, SRCCOPY);
    // Deleting back releases bitmap, mark and g_font, which are still selected into it. Only then
    // can the first two be deleted; the font is kept for later frames.
    DeleteDC(back);
    DeleteObject(bitmap);
    DeleteObject(green);
    DeleteObject(square);
    DeleteObject(mark);
    ReleaseDC(hwnd, window);
}

// Reads the client area top row first, left to right, as red, green and blue bytes, which is the
// pixel order of a binary PPM. The gray strip around the picture is included.
void Dump(HWND hwnd, const char* path) {
    RECT client{};
    GetClientRect(hwnd, &client);
    HDC hdc = GetDC(hwnd);
    std::vector<unsigned char> rgb;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            COLORREF c = GetPixel(hdc, x, y);
            rgb.push_back(GetRValue(c));
            rgb.push_back(GetGValue(c));
            rgb.push_back(GetBValue(c));
        }
    }
    ReleaseDC(hwnd, hdc);
    // Binary mode keeps a colour byte of 10 from being expanded to a carriage return and line
    // feed. If the file cannot be opened nothing is written, and the caller still closes the
    // window.
    if (FILE* file = std::fopen(path, "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", static_cast<int>(client.right),
                     static_cast<int>(client.bottom));
        std::fwrite(rgb.data(), 1, rgb.size(), file);
        std::fclose(file);
    }
}

LRESULT CALLBACK SampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            // The cast to short restores the sign of the packed word: 0xFFFF becomes -1, not
            // 65535.
            int x = static_cast<short>(LOWORD(lParam));
            int y = static_cast<short>(HIWORD(lParam));
            if (x >= 20 && x < 60 && y >= 20 && y < 60) {
                g_clicked = !g_clicked;
                g_dirty = true;
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                // Sends WM_DESTROY before it returns; that posts WM_QUIT, which ends the loop in
                // WinMain.
                DestroyWindow(hwnd);
            } else if (wParam == 'M') {
                // The box runs its own message loop, so no frame is drawn from WinMain until it is
                // dismissed.
                MessageBoxW(hwnd, L"Sample text of the box.", L"Sample box", MB_ICONINFORMATION);
                g_dirty = true;
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The address space in use now plus room, as the most there may be.
void LimitAddressSpace(unsigned long roomKib) {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    const rlimit limit{pages * 4096 + roomKib * 1024, pages * 4096 + roomKib * 1024};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
        std::perror("SAMPLE_ADDRESS_ROOM_KIB");
    }
}

// Before main(), which starts the display.
const bool g_limited = [] {
    const char* room = std::getenv("SAMPLE_ADDRESS_ROOM_KIB");
    if (room != nullptr) {
        LimitAddressSpace(std::strtoul(room, nullptr, 10));
    }
    return room != nullptr;
}();

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = SampleProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_WINLOGO);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"LayerSample";
    RegisterClassExW(&wc);
    // Outer size chosen so the client area is 416 x 271: the frame leaves gray beyond it.
    HWND hwnd = CreateWindowExW(0, L"LayerSample", L"Layer sample",
                                WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0, 432,
                                310, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) {
        MessageBoxW(nullptr, L"The window could not be created.", L"Layer sample",
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    g_font = CreateFontW(30, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                         L"DejaVu Sans");
    const char* dump = std::getenv("SAMPLE_DUMP");
    const char* redraw = std::getenv("SAMPLE_REDRAW_MS");
    // INFINITE doubles as the mark for no periodic redraw. Text that is not a number gives 0,
    // which makes every idle pass draw.
    const DWORD interval = redraw != nullptr ? static_cast<DWORD>(std::atoi(redraw)) : INFINITE;
    DWORD lastFrame = GetTickCount();
    MSG msg{};
    for (;;) {
        // Messages go first and each one restarts the loop, so a frame is drawn only once the
        // queue is empty.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32.
        if (interval != INFINITE && GetTickCount() - lastFrame >= interval) {
            g_dirty = true;
        }
        if (g_dirty) {
            g_dirty = false;
            lastFrame = GetTickCount();
            RenderFrame(hwnd);
            if (dump != nullptr) {
                Dump(hwnd, dump);
                // The default procedure answers WM_CLOSE by destroying the window. The loop takes
                // this message before it could draw again, so only the first frame is dumped.
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
            }
            continue;
        }
        DWORD wait = interval == INFINITE ? INFINITE : interval - (GetTickCount() - lastFrame);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
    DeleteObject(g_font);
    UnregisterClassW(L"LayerSample", instance);
    return static_cast<int>(msg.wParam);
}
