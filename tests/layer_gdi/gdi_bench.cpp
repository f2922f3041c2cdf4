// Cost of the drawing calls one game frame makes.
#include <windows.h>

#include <benchmark/benchmark.h>

namespace {

// A memory DC with its own 32-bit bitmap selected, so the drawing calls can be timed without a
// window. It owns both handles.
struct Surface {
    Surface(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        SelectObject(dc, bitmap);
    }
    ~Surface() {
        // The DC is deleted before the bitmap, which is still selected into it.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc;
    HBITMAP bitmap;
};

void BM_FillRect800x480(benchmark::State& state) {
    Surface s(800, 480);
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    RECT all{0, 0, 800, 480};
    for (auto _ : state) {
        FillRect(s.dc, &all, brush);
        // Makes the compiler treat the pixels as read here, so the writes of a pass cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    DeleteObject(brush);
}
BENCHMARK(BM_FillRect800x480);

// Nothing is drawn into `disc` first, since only the copy is timed. The target ends at (175, 225),
// well inside 800 x 480, so no clipping is involved.
void BM_BitBlt50x50(benchmark::State& state) {
    Surface back(800, 480);
    Surface disc(50, 50);
    for (auto _ : state) {
        BitBlt(back.dc, 125, 175, 50, 50, disc.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BitBlt50x50);

// The brush is selected once outside the loop. The DC's default pen stays in place, so the time
// covers the outline as well as the filling.
void BM_Ellipse20x20(benchmark::State& state) {
    Surface back(800, 480);
    HBRUSH brush = CreateSolidBrush(RGB(190, 239, 255));
    SelectObject(back.dc, brush);
    for (auto _ : state) {
        Ellipse(back.dc, 140, 190, 160, 210);
        benchmark::ClobberMemory();
    }
    // `back` lives until the function returns, so the brush has to be swapped out before it can be
    // deleted.
    SelectObject(back.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}
BENCHMARK(BM_Ellipse20x20);

// The font is made before timing starts. DT_CENTER needs the text's width, so measuring is part of
// each pass.
void BM_DrawText32(benchmark::State& state) {
    Surface back(800, 480);
    HFONT font =
        CreateFontW(50, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Sans");
    SelectObject(back.dc, font);
    SetBkMode(back.dc, TRANSPARENT);
    RECT rect{490, 25, 545, 75};
    for (auto _ : state) {
        DrawTextW(back.dc, L"32", 2, &rect, DT_CENTER);
        benchmark::ClobberMemory();
    }
    SelectObject(back.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
BENCHMARK(BM_DrawText32);

// The game's frame objects: three DCs, one 800 x 480 bitmap, made and released.
void BM_FrameObjects(benchmark::State& state) {
    // Gives the loop a 32-bit DC to be compatible with; the 800 x 480 bitmap takes its colour
    // format from here.
    Surface screen(1, 1);
    for (auto _ : state) {
        HDC back = CreateCompatibleDC(screen.dc);
        HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 800, 480);
        SelectObject(back, bitmap);
        HDC a = CreateCompatibleDC(back);
        HDC b = CreateCompatibleDC(back);
        DeleteDC(a);
        DeleteDC(b);
        // Releases the bitmap from its selection, so the DeleteObject after it can succeed.
        DeleteDC(back);
        DeleteObject(bitmap);
    }
}
BENCHMARK(BM_FrameObjects);

}  // namespace

BENCHMARK_MAIN();
