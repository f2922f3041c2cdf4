/*
 * Classifies what each board square of a client-area picture shows by comparing chosen pixels with
 * the two disc bitmaps and the layout's colours. The constructor picks the sample offsets once,
 * and Square then uses that same list for both disc comparisons and for the empty and mark tests.
 * Text runs Square over the whole board and turns each result into a symbol through ShownSymbol.
 * Nothing changes after construction, so one reader can serve any number of frames.
 */
#include "frame_reader.h"

#include <stdexcept>

#include "app/layout.h"
#include "board_text.h"

namespace {

// COLORREF keeps red in the low byte, while frame pixels keep blue there, so the outer bytes swap
// and green stays: RGB(1, 2, 3) is 0x030201 and becomes 0x010203. The top byte is dropped.
constexpr std::uint32_t PixelOf(COLORREF colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

constexpr int kSquare = layout::kSquareSize;
constexpr std::uint32_t kBackground = PixelOf(layout::kBackgroundColor);
constexpr std::uint32_t kMark = PixelOf(layout::kMarkColor);
// The grid and the marks' outline are drawn with the DC's default black pen.
constexpr std::uint32_t kInk = 0x000000;
// A mark's circle inside its square: centre, radius, and a margin for the outline.
constexpr int kMarkCentre = layout::kMarkInset + layout::kMarkSize / 2;
constexpr int kMarkReach = layout::kMarkSize / 2 + 2;

}  // namespace

std::uint32_t BackgroundPixel() {
    return kBackground;
}
std::uint32_t MarkPixel() {
    return kMark;
}

int SquareLeft(int column) {
    return layout::kBoardOrigin + kSquare * column;
}
int SquareTop(int row) {
    return layout::kBoardOrigin + kSquare * row;
}
int SquareCentreX(int column) {
    return SquareLeft(column) + kSquare / 2;
}
int SquareCentreY(int row) {
    return SquareTop(row) + kSquare / 2;
}
// The extra 1 turns the coordinate of the last grid line into a size that includes it.
int BoardEnd() {
    return layout::kBoardOrigin + layout::kBoardExtent + 1;
}

Shown ShownFor(std::int32_t cell) {
    switch (cell) {
        case CellHuman:
            return Shown::Human;
        case CellComputer:
            return Shown::Computer;
        case CellLegal:
            return Shown::Mark;
        case CellEmpty:
            return Shown::Empty;
        default:
            return Shown::Unknown;
    }
}

char ShownSymbol(Shown shown) {
    switch (shown) {
        case Shown::Empty:
            return CellSymbol(CellEmpty);
        case Shown::Human:
            return CellSymbol(CellHuman);
        case Shown::Computer:
            return CellSymbol(CellComputer);
        case Shown::Mark:
            return CellSymbol(CellLegal);
        case Shown::Unknown:
            return '?';
        case Shown::Clipped:
            return '-';
    }
    // Reached just for a value outside the enumerators, since each of them returns above.
    return '?';
}

const char* ShownName(Shown shown) {
    switch (shown) {
        case Shown::Empty:
            return "empty";
        case Shown::Human:
            return "human disc";
        case Shown::Computer:
            return "computer disc";
        case Shown::Mark:
            return "mark";
        case Shown::Unknown:
            return "unknown picture";
        case Shown::Clipped:
            return "clipped";
    }
    return "?";
}

// Delegates so that the size check and the sampling also run for the standard discs; the reader
// keeps its own copies of them.
FrameReader::FrameReader() : FrameReader(HumanDisc(), ComputerDisc()) {}

FrameReader::FrameReader(Picture human, Picture computer)
    : human_(std::move(human)), computer_(std::move(computer)) {
    // Tests the members because the parameters have been moved from. Larger pictures are accepted,
    // but just their top-left kSquare by kSquare part is sampled; this check keeps each sample
    // inside both pictures.
    if (human_.width < kSquare || human_.height < kSquare || computer_.width < kSquare ||
        computer_.height < kSquare) {
        throw std::runtime_error("disc pictures smaller than a square");
    }
    // Offset 0 of each square carries a grid line; everything from 1 on is
    // the disc picture. Sample where the two pictures differ, and a fixed
    // lattice so a half-drawn picture cannot pass.
    for (int y = 1; y < kSquare; ++y) {
        for (int x = 1; x < kSquare; ++x) {
            // Takes offsets 3, 9, 15 and so on in both directions. The test below adds a thinned
            // share of the differing pixels: (1, 2) gives 7 + 26 = 33, a multiple of 11, so it is
            // kept if the discs differ there.
            const bool lattice = x % 6 == 3 && y % 6 == 3;
            const bool differs =
                human_.Pixel(x, y) != computer_.Pixel(x, y) && (x * 7 + y * 13) % 11 == 0;
            if (lattice || differs) {
                samples_.emplace_back(x, y);
            }
        }
    }
}

bool FrameReader::IsGameFrame(const PixelView& frame) {
    // The size tests come first so that pixel (2, 2) is read only when the frame holds it.
    return frame.width > 2 && frame.height > 2 && frame.Pixel(2, 2) == kBackground;
}

// Does no bounds check: the whole square must lie within the frame, which Square makes sure of
// before calling.
bool FrameReader::Matches(const PixelView& frame, int left, int top, const Picture& picture) const {
    for (const auto& [x, y] : samples_) {
        if (frame.Pixel(left + x, top + y) != picture.Pixel(x, y)) {
            return false;
        }
    }
    return true;
}

Shown FrameReader::Square(const PixelView& frame, int row, int column) const {
    const int left = SquareLeft(column);
    const int top = SquareTop(row);
    // A square ending exactly at the frame's edge still fits, because its last pixel is at left +
    // kSquare - 1.
    if (left + kSquare > frame.width || top + kSquare > frame.height) {
        return Shown::Clipped;
    }
    // Discs are tried before the background tests, which would report a disc reaching outside the
    // mark's circle as Unknown.
    if (Matches(frame, left, top, human_)) {
        return Shown::Human;
    }
    if (Matches(frame, left, top, computer_)) {
        return Shown::Computer;
    }
    const std::uint32_t centre = frame.Pixel(left + kMarkCentre, top + kMarkCentre);
    // On the circle's outline, at its left extreme.
    const std::uint32_t ring = frame.Pixel(left + layout::kMarkInset, top + kMarkCentre);
    bool plainOutside = true;
    bool plainInside = true;
    for (const auto& [x, y] : samples_) {
        const int dx = x - kMarkCentre;
        const int dy = y - kMarkCentre;
        // Compares squared distances, which avoids a root; a sample exactly at the reach counts as
        // inside.
        const bool insideCircle = dx * dx + dy * dy <= kMarkReach * kMarkReach;
        if (frame.Pixel(left + x, top + y) != kBackground) {
            (insideCircle ? plainInside : plainOutside) = false;
        }
    }
    if (!plainOutside) {
        return Shown::Unknown;
    }
    // The centre is checked separately because it need not be among the samples.
    if (plainInside && centre == kBackground) {
        return Shown::Empty;
    }
    // Both the fill and the outline must be present, so a circle lacking either one is Unknown.
    if (centre == kMark && ring == kInk) {
        return Shown::Mark;
    }
    return Shown::Unknown;
}

// Gives 72 characters: eight symbols and a newline for each row, the last included.
std::string FrameReader::Text(const PixelView& frame) const {
    std::string text;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            text += ShownSymbol(Square(frame, row, column));
        }
        text += '\n';
    }
    return text;
}
