// Reads the board back out of a presented frame: which picture each square
// shows, compared pixel by pixel with the disc bitmaps in res/.
#pragma once

#include <win32_layer/headless.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

// A 24-bit BMP file decoded to 0x00RRGGBB, rows top-down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};
// Throws std::runtime_error when the file is not an uncompressed 24-bit BMP.
Picture LoadBmp(const std::string& path);

enum class Shown { Empty, Human, Computer, Mark, Unknown, Clipped };

class FrameReader {
  public:
    FrameReader(Picture human, Picture computer);

    // A frame the game drew (rather than the class background the system
    // paints after a resize): the back buffer's green reaches the corner.
    static bool IsGameFrame(const w32layer::headless::Frame& frame);

    // What square (row, column) shows; Clipped when the client area does not
    // hold the whole square.
    Shown Square(const w32layer::headless::Frame& frame, int row, int column) const;

  private:
    bool Matches(const w32layer::headless::Frame& frame, int left, int top,
                 const Picture& picture) const;

    Picture human_;
    Picture computer_;
    std::vector<std::array<int, 2>> samples_;  // offsets inside a square, clear of the grid
};

const char* ShownName(Shown shown);

}  // namespace soak
