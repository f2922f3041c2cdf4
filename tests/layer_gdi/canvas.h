// A colour memory DC to draw on in tests, filled with one colour.
#pragma once

#include <windows.h>

#include <string>

class Canvas {
  public:
    Canvas(int width, int height, COLORREF background)
        : width_(width), height_(height), background_(background) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(width, height, 1, 32, nullptr);
        SelectObject(dc_, bitmap_);
        Clear(background);
    }
    ~Canvas() {
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF background() const { return background_; }

    void Clear(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT all{0, 0, width_, height_};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    // How many pixels are not the background colour.
    int Inked() const {
        int inked = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                inked += At(x, y) != background_ ? 1 : 0;
            }
        }
        return inked;
    }

    // One character per pixel of the rectangle: the character a pixel's colour
    // maps to in `legend` (pairs of colour and character), '?' for others.
    template <class Legend>
    std::string Picture(int left, int top, int right, int bottom, const Legend& legend) const {
        std::string out;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                char c = '?';
                for (const auto& [color, ch] : legend) {
                    if (At(x, y) == color) {
                        c = ch;
                    }
                }
                out.push_back(c);
            }
            out.push_back('\n');
        }
        return out;
    }

  private:
    int width_;
    int height_;
    COLORREF background_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
};
