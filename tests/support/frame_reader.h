// Reads the board back out of a picture of the game's client area: which
// picture each square shows, compared pixel by pixel with the disc bitmaps.
// The geometry and the colours come from app/layout.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture.h"

// Client pixels as 0x00RRGGBB, rows top-down, as a presented frame, a
// Picture or a copied X image holds them.
struct PixelView {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;

    // Anything with width, height and a vector of such pixels.
    template <typename Image>
    static PixelView Of(const Image& image) {
        return {image.width, image.height, image.pixels.data()};
    }
    std::uint32_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The layout's colours as 0x00RRGGBB.
std::uint32_t BackgroundPixel();
std::uint32_t MarkPixel();

// Client pixel of square (row, column)'s top-left corner, and of its centre.
int SquareLeft(int column);
int SquareTop(int row);
int SquareCentreX(int column);
int SquareCentreY(int row);
// The client width and height that hold the whole board, its last grid line included.
int BoardEnd();

// The game window's client area: its 800 x 480 outer size (app/game_window.cpp)
// less the frame the layer draws as Windows 10 does. Neither is in app/layout.h,
// so the tests hold these figures on purpose.
inline constexpr int kClientWidth = 784;   // 800 less two 8-pixel borders
inline constexpr int kClientHeight = 441;  // 480 less 39 pixels of caption and borders

enum class Shown { Empty, Human, Computer, Mark, Unknown, Clipped };

// What a square holding the cell code must show.
Shown ShownFor(std::int32_t cell);
// The board-text symbol: '.', 'H', 'C', '*', '?' for Unknown, '-' for Clipped.
char ShownSymbol(Shown shown);
const char* ShownName(Shown shown);

class FrameReader {
  public:
    // With HumanDisc() and ComputerDisc().
    FrameReader();
    FrameReader(Picture human, Picture computer);

    // A frame the game drew (rather than the class background the system
    // paints before the first frame or after a resize): the back buffer's
    // background reaches the corner.
    static bool IsGameFrame(const PixelView& frame);

    // What square (row, column) shows; Clipped when the picture does not
    // hold the whole square.
    Shown Square(const PixelView& frame, int row, int column) const;

    // The whole board in the tests' board notation, one row a line.
    std::string Text(const PixelView& frame) const;

  private:
    bool Matches(const PixelView& frame, int left, int top, const Picture& picture) const;

    Picture human_;
    Picture computer_;
    std::vector<std::pair<int, int>> samples_;  // offsets inside a square, clear of the grid
};
