// Measures Ellipse under Wine, whose rendering stands in for Windows' (the
// pixels of the curve are not documented). Built by the `ellipse_probe`
// target when MinGW-w64 is installed, then run as
//   WINEPREFIX=/tmp/probe-prefix WINEDLLOVERRIDES="mscoree,mshtml=" wine ellipse_probe.exe
// It draws each box with the default black pen and a light-blue brush into a
// 32-bit bitmap on green and prints one table line per box, in the form the
// Ellipse test keeps: rows separated by '/', each row as runs of a count and
// a pixel class ('.' untouched, '#' pen, 'o' brush). A '?' would mark a pixel
// outside the box or of another colour.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const COLORREF kGround = RGB(0, 128, 0);
const COLORREF kFill = RGB(190, 239, 255);

char ClassOf(COLORREF c) {
    if (c == kGround)
        return '.';
    if (c == RGB(0, 0, 0))
        return '#';
    if (c == kFill)
        return 'o';
    return '?';
}

void Probe(int w, int h) {
    const int pad = 3;
    const int bw = w + 2 * pad, bh = h + 2 * pad;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = bw;
    bi.bmiHeader.biHeight = -bh;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bmp);
    RECT all = {0, 0, bw, bh};
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &all, ground);
    HBRUSH fill = CreateSolidBrush(kFill);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    Ellipse(dc, pad, pad, pad + w, pad + h);
    bool outside = false;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if ((x < pad || y < pad || x >= pad + w || y >= pad + h) &&
                ClassOf(GetPixel(dc, x, y)) != '.')
                outside = true;
    std::string table;
    for (int y = pad; y < pad + h; ++y) {
        if (y > pad)
            table += '/';
        int x = pad;
        while (x < pad + w) {
            char c = ClassOf(GetPixel(dc, x, y));
            int n = 0;
            while (x < pad + w && ClassOf(GetPixel(dc, x, y)) == c) {
                ++n;
                ++x;
            }
            table += std::to_string(n) + c;
        }
    }
    std::printf("    {%d, %d, \"%s\"},%s\n", w, h, table.c_str(),
                outside ? "  // ? outside the box" : "");
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    DeleteObject(fill);
    DeleteObject(ground);
    DeleteObject(bmp);
    DeleteDC(dc);
}

}  // namespace

int main() {
    for (int s = 1; s <= 40; ++s)
        Probe(s, s);
    const int others[][2] = {{60, 60}, {1, 5}, {5, 1}, {2, 7}, {7, 2}, {1, 40}, {40, 2}};
    for (const auto& o : others)
        Probe(o[0], o[1]);
    return 0;
}
