// The board as an X window shows it, read with the tests' frame reader: for
// the programs that look at the real game on an X display.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdint>
#include <vector>

#include "frame_reader.h"

// What every square shows, and whether the game has drawn a frame at all;
// ok is false when the window cannot be read.
struct ShownBoard {
    bool ok = false;
    bool gameFrame = false;
    std::uint32_t corner = 0;  // client pixel (5, 5), beside the board
    std::array<Shown, 64> squares{};

    bool IsDisc(int square) const {
        return squares[square] == Shown::Human || squares[square] == Shown::Computer;
    }
    bool IsMark(int square) const { return squares[square] == Shown::Mark; }
    // Marked squares in reading order.
    std::vector<int> Marks() const {
        std::vector<int> marks;
        for (int i = 0; i < 64; ++i) {
            if (IsMark(i)) {
                marks.push_back(i);
            }
        }
        return marks;
    }
};

inline ShownBoard ReadShownBoard(Display* display, Window window) {
    // The client area's top-left part that holds the board.
    const int boardPixels = BoardEnd();
    static const FrameReader reader;
    ShownBoard board;
    XImage* image = XGetImage(display, window, 0, 0, boardPixels, boardPixels, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return board;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(boardPixels) * boardPixels);
    for (int y = 0; y < boardPixels; ++y) {
        for (int x = 0; x < boardPixels; ++x) {
            pixels[y * boardPixels + x] = XGetPixel(image, x, y) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    const PixelView view{boardPixels, boardPixels, pixels.data()};
    board.ok = true;
    board.gameFrame = FrameReader::IsGameFrame(view);
    board.corner = view.Pixel(5, 5);
    for (int i = 0; i < 64; ++i) {
        board.squares[i] = reader.Square(view, i / 8, i % 8);
    }
    return board;
}
