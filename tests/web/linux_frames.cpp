// The Linux build's pictures for the browser tests to compare with: runs the
// game on the headless backend, clicks the given squares one at a time (each
// after the previous reply has been shown), and writes the frame on the
// screen before the first click and after each reply as 24-bit BMP files:
//
//   nekoflip_linux_frames OUT_DIR R,C [R,C ...]
//     OUT_DIR/opening.bmp, OUT_DIR/reply-1.bmp, OUT_DIR/reply-2.bmp, ...
//
// The game's own main() is not linked: this one takes its place.
#include <windows.h>
#include <win32_layer/headless.h>

#include "app/layout.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace headless = w32layer::headless;

namespace {

constexpr DWORD kFirstClick = 400;  // the first frame comes 100 ms after the start
constexpr DWORD kStep = 500;        // the reply comes 100 ms after a click

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool WriteBmp(const std::string& path, const headless::Frame& frame) {
    const auto width = static_cast<std::uint32_t>(frame.width);
    const auto height = static_cast<std::uint32_t>(frame.height);
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + stride * height);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);  // positive: bottom-up rows
    Put16(out, 1);
    Put16(out, 24);
    for (int i = 0; i < 6; ++i) {
        Put32(out, 0);
    }
    for (int y = frame.height - 1; y >= 0; --y) {
        std::size_t start = out.size();
        for (int x = 0; x < frame.width; ++x) {
            std::uint32_t p = frame.Pixel(x, y);
            out.push_back(static_cast<std::uint8_t>(p));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p >> 16));
        }
        out.resize(start + stride, 0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR R,C [R,C ...]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::pair<int, int>> squares;
    for (int i = 2; i < argc; ++i) {
        int row = -1;
        int column = -1;
        if (std::sscanf(argv[i], "%d,%d", &row, &column) != 2 || row < 0 || row > 7 || column < 0 ||
            column > 7) {
            std::fprintf(stderr, "not a square: %s\n", argv[i]);
            return 2;
        }
        squares.emplace_back(row, column);
    }

    headless::Reset();
    // Each picture is the last one presented before the next click (or the close).
    std::vector<headless::Frame> shots(squares.size() + 1);
    headless::SetPresentHook([&](const headless::Frame& frame) {
        const DWORD now = headless::Now();
        if (frame.hwnd != headless::MainWindow()) {
            return;
        }
        const std::size_t index = now < kFirstClick ? 0 : 1 + (now - kFirstClick) / kStep;
        if (index < shots.size()) {
            shots[index] = frame;
        }
    });
    for (std::size_t i = 0; i < squares.size(); ++i) {
        auto [row, column] = squares[i];
        headless::At(kFirstClick + static_cast<DWORD>(i) * kStep, [row, column] {
            // The middle of the square.
            const int half = layout::kSquareSize / 2;
            headless::Click(headless::MainWindow(),
                            layout::kBoardOrigin + layout::kSquareSize * column + half,
                            layout::kBoardOrigin + layout::kSquareSize * row + half);
        });
    }
    const DWORD closeAt = kFirstClick + static_cast<DWORD>(squares.size()) * kStep;
    headless::At(closeAt, [] { headless::Close(headless::MainWindow()); });
    WinMain(headless::Instance(), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);

    for (std::size_t i = 0; i < shots.size(); ++i) {
        const std::string name = i == 0 ? "opening" : "reply-" + std::to_string(i);
        if (shots[i].width == 0) {
            std::fprintf(stderr, "no frame for %s\n", name.c_str());
            return 1;
        }
        if (!WriteBmp(folder + "/" + name + ".bmp", shots[i])) {
            std::fprintf(stderr, "cannot write %s/%s.bmp\n", folder.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}
