// The game at a window scale: its client area stays the same to the program
// while the device pixels hold the picture drawn again at the scale. Grid
// lines keep round(scale) device pixels at their scaled positions, and a
// click in a device pixel plays the square whose scaled span holds it.
#include <cmath>
#include <optional>
#include <sstream>

#include "app/layout.h"
#include "game_fixture.h"
#include "colour_check.h"
#include "picture.h"

namespace game_test {
namespace {

constexpr double kScales[] = {1.0, 1.25, 1.5, 2.0, 3.0};

long long Edge(double scale, long long x) {
    return static_cast<long long>(std::floor(static_cast<double>(x) * scale + 0.5));
}

int LineWidth(double scale) {
    return std::max(1, static_cast<int>(std::lround(scale)));
}

std::string ScaleName(double scale) {
    std::ostringstream name;
    name << "x" << static_cast<int>(std::lround(scale * 100));
    return name.str();
}

class ScaledGrid : public GameTest, public ::testing::WithParamInterface<double> {};

TEST_P(ScaledGrid, LinesAreRoundScaleWideAtTheScaledPositions) {
    const double scale = GetParam();
    headless::SetScale(scale);
    headless::Frame client, device;
    At(350, [&] {
        client = headless::CurrentPixels(headless::MainWindow());
        device = headless::DevicePixels(headless::MainWindow());
    });
    RunGame(400);

    ASSERT_EQ(client.width, kClientWidth);
    ASSERT_EQ(client.height, kClientHeight);
    EXPECT_EQ(device.width, Edge(scale, kClientWidth));
    EXPECT_EQ(device.height, Edge(scale, kClientHeight));
    ASSERT_EQ(static_cast<std::size_t>(device.width) * device.height, device.pixels.size());
    const COLORREF grid = client.Color(layout::kBoardOrigin, SquareCentreY(0));
    ASSERT_NOT_COLOUR(grid, layout::kBackgroundColor);
    const int width = LineWidth(scale);
    // Across the middle of the empty top row, and down the middle of the left column.
    const int across = static_cast<int>(Edge(scale, SquareCentreY(0)));
    for (int k = 0; k <= layout::kSquaresPerSide; ++k) {
        const int line = static_cast<int>(Edge(scale, SquareLeft(k)));
        SCOPED_TRACE("line " + std::to_string(k) + " at device " + std::to_string(line));
        EXPECT_COLOUR(device.Color(line - 1, across), layout::kBackgroundColor);
        EXPECT_COLOUR(device.Color(across, line - 1), layout::kBackgroundColor);
        for (int i = 0; i < width; ++i) {
            EXPECT_COLOUR(device.Color(line + i, across), grid);
            EXPECT_COLOUR(device.Color(across, line + i), grid);
        }
        EXPECT_COLOUR(device.Color(line + width, across), layout::kBackgroundColor);
        EXPECT_COLOUR(device.Color(across, line + width), layout::kBackgroundColor);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledGrid, ::testing::ValuesIn(kScales),
                         [](const auto& scaleCase) { return ScaleName(scaleCase.param); });

struct DeviceClick {
    double scale;
    // Client edges whose device pixels are clicked: `beyond` false clicks the
    // last device pixel before the edge, true the first one at it.
    int x, y;
    bool beyond;
    std::optional<std::pair<int, int>> square;
};

void PrintTo(const DeviceClick& c, std::ostream* os) {
    *os << "scale " << c.scale << ", edge (" << c.x << ", " << c.y << ")"
        << (c.beyond ? " at" : " before");
}

class ScaledClick : public GameTest, public ::testing::WithParamInterface<DeviceClick> {};

TEST_P(ScaledClick, TheDevicePixelPlaysTheSquareWhoseSpanHoldsIt) {
    const DeviceClick c = GetParam();
    headless::SetScale(c.scale);
    const int dx = static_cast<int>(Edge(c.scale, c.x)) - (c.beyond ? 0 : 1);
    const int dy = static_cast<int>(Edge(c.scale, c.y)) - (c.beyond ? 0 : 1);
    At(50, [] {
        for (std::int32_t& cell : g_game->board->cells) {
            cell = CellLegal;
        }
    });
    At(60, [dx, dy] { headless::ClickDevice(headless::MainWindow(), dx, dy); });
    const BoardSnapshot& after = SnapshotAt(70);
    RunGame(90);

    ASSERT_TRUE(after.taken);
    Board expected{};
    if (c.square) {
        expected.cells[c.square->first * 8 + c.square->second] = CellHuman;
    } else {
        for (std::int32_t& cell : expected.cells) {
            cell = CellLegal;
        }
    }
    EXPECT_EQ(RowsText(after.board), RowsText(expected));
}

// Square (2, 4) spans client [SquareLeft(4), SquareLeft(5)) x [SquareTop(2), SquareTop(3)).
std::vector<DeviceClick> ClickCases() {
    const int first = layout::kBoardOrigin;
    const int end = layout::kBoardOrigin + layout::kBoardExtent;
    std::vector<DeviceClick> cases;
    for (double scale : kScales) {
        cases.push_back({scale, SquareLeft(5), SquareTop(3), false, std::pair{2, 4}});
        cases.push_back({scale, SquareLeft(5), SquareTop(3), true, std::pair{3, 5}});
        cases.push_back({scale, SquareLeft(4), SquareTop(2), true, std::pair{2, 4}});
        cases.push_back({scale, SquareLeft(4), SquareTop(2), false, std::pair{1, 3}});
        cases.push_back({scale, first, first, true, std::pair{0, 0}});
        cases.push_back({scale, first, first, false, std::nullopt});
        cases.push_back({scale, end, end, false, std::pair{7, 7}});
        cases.push_back({scale, end, end, true, std::nullopt});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Edges, ScaledClick, ::testing::ValuesIn(ClickCases()));

// At 2x the score and the marks are drawn anew, not the 1x picture with each
// pixel doubled: the text's anti-aliased edge and the marks' curve have
// device pixels that no doubled client pixel explains.
TEST_F(GameTest, TwiceTheScaleDrawsTextAndMarksAnew) {
    headless::SetScale(2.0);
    headless::Frame client, device;
    At(350, [&] {
        client = headless::CurrentPixels(headless::MainWindow());
        device = headless::DevicePixels(headless::MainWindow());
    });
    RunGame(400);
    ASSERT_EQ(device.width, 2 * client.width);

    auto differing = [&](RECT rect) {
        int count = 0;
        for (int y = 2 * rect.top; y < 2 * rect.bottom; ++y) {
            for (int x = 2 * rect.left; x < 2 * rect.right; ++x) {
                count += device.Pixel(x, y) != client.Pixel(x / 2, y / 2) ? 1 : 0;
            }
        }
        return count;
    };
    // The human's count, the colon and the computer's count.
    EXPECT_GT(differing(layout::kHumanCountRect), 40);
    EXPECT_GT(differing(layout::kComputerCountRect), 40);
    // A mark of the opening position: the first square that shows one.
    constexpr int kMarkMiddle = layout::kMarkSize / 2;
    int left = 0, top = 0;
    for (int square = 0; square < 64 && left == 0; ++square) {
        const int x = SquareLeft(square % 8) + layout::kMarkInset;
        const int y = SquareTop(square / 8) + layout::kMarkInset;
        if (client.Color(x + kMarkMiddle, y + kMarkMiddle) == layout::kMarkColor) {
            left = x;
            top = y;
        }
    }
    ASSERT_NE(left, 0);
    EXPECT_GT(differing(RECT{left, top, left + layout::kMarkSize, top + layout::kMarkSize}), 8);
    // Yet the same picture: the mark's middle has the mark's colour at both scales.
    EXPECT_COLOUR(device.Color(2 * (left + kMarkMiddle), 2 * (top + kMarkMiddle)),
                  layout::kMarkColor);
}

// A window given a new scale (another screen, a page fitted anew) is drawn
// again at it by the next frames, with no picture of the old scale left.
TEST_F(GameTest, ARescaledWindowIsDrawnAgainAtItsNewScale) {
    headless::SetScale(2.0);
    headless::Frame device;
    At(200, [] { headless::Rescale(headless::MainWindow(), 1.5); });
    At(450, [&] { device = headless::DevicePixels(headless::MainWindow()); });
    RunGame(500);

    ASSERT_EQ(device.width, Edge(1.5, kClientWidth));
    ASSERT_EQ(device.height, Edge(1.5, kClientHeight));
    const int across = static_cast<int>(Edge(1.5, SquareCentreY(0)));
    for (int k = 0; k <= layout::kSquaresPerSide; ++k) {
        const int line = static_cast<int>(Edge(1.5, SquareLeft(k)));
        EXPECT_COLOUR(device.Color(line - 1, across), layout::kBackgroundColor) << "line " << k;
        EXPECT_NOT_COLOUR(device.Color(line, across), layout::kBackgroundColor) << "line " << k;
        EXPECT_NOT_COLOUR(device.Color(line + 1, across), layout::kBackgroundColor) << "line " << k;
        EXPECT_COLOUR(device.Color(line + 2, across), layout::kBackgroundColor) << "line " << k;
    }
    // Right of the score nothing is left black, as a part not drawn again would be.
    int unpainted = 0;
    for (int y = 0; y < device.height; ++y) {
        for (int x = static_cast<int>(Edge(1.5, layout::kComputerCountRect.right + 10));
             x < device.width; ++x) {
            unpainted += device.Color(x, y) != layout::kBackgroundColor ? 1 : 0;
        }
    }
    EXPECT_EQ(unpainted, 0);
}

// At a whole scale with a picture of its own the disc is that picture, pixel
// for pixel: drawn afresh at that size, not the 1x disc enlarged.
class ScaledDisc : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScaledDisc, AWholeScaleShowsTheDiscDrawnAtThatSize) {
    const int factor = GetParam();
    const Picture larger = LoadBmp(ResourceDir() + "/ico1@" + std::to_string(factor) + "x.bmp");
    const int size = layout::kSquareSize * factor;
    ASSERT_EQ(larger.width, size);
    headless::SetScale(factor);
    headless::Frame device;
    At(350, [&] { device = headless::DevicePixels(headless::MainWindow()); });
    RunGame(400);

    // The opening's human disc at (3, 3); the grid covers its top row and left column.
    const int x0 = factor * SquareLeft(3);
    const int y0 = factor * SquareTop(3);
    int differing = 0;
    for (int y = factor; y < size; ++y) {
        for (int x = factor; x < size; ++x) {
            differing += device.Pixel(x0 + x, y0 + y) != larger.Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledDisc, ::testing::Values(2, 3));

}  // namespace
}  // namespace game_test
