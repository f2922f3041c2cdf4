// Which square a click lands on: the board starts at kBoardOrigin on both
// axes and each square is kSquareSize wide, so the pixel before the origin and
// the one at the board's far edge lie outside.
#include <optional>

#include "game_fixture.h"

namespace game_test {
namespace {

struct HitCase {
    int x;
    int y;
    std::optional<std::pair<int, int>> square;  // (row, column), or none
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << "click at (" << c.x << ", " << c.y << ")";
}

class HitTest : public GameTest, public ::testing::WithParamInterface<HitCase> {};

// Every square marked, so wherever the click lands it can play, and no
// computer disc: the click's square is the only human disc afterwards.
constexpr Position kAllMarked =
    "********"
    "********"
    "********"
    "********"
    "********"
    "********"
    "********"
    "********";

void MarkEverySquare() {
    for (std::int32_t& cell : g_game->board->cells) {
        cell = CellLegal;
    }
}

TEST_P(HitTest, ClickPlaysTheSquareUnderThePixelOrNothing) {
    const HitCase c = GetParam();
    At(50, MarkEverySquare);
    ClickAt(60, c.x, c.y);
    const BoardSnapshot& after = SnapshotAt(70);
    RunGame(90);

    ASSERT_TRUE(after.taken);
    Board expected = BoardFrom(kAllMarked);
    if (c.square) {
        // The move wipes every mark and leaves the one disc.
        expected = Board{};
        expected.cells[c.square->first * 8 + c.square->second] = CellHuman;
    }
    EXPECT_EQ(RowsText(after.board), RowsText(expected));
}

constexpr int kFirst = layout::kBoardOrigin;
constexpr int kEnd = layout::kBoardOrigin + layout::kBoardExtent;  // past the last square
constexpr int kSecond = kFirst + layout::kSquareSize;
constexpr int kMiddle = kFirst + layout::kBoardExtent / 2;
// The score, right of the board.
constexpr int kScoreX = layout::kHumanCountRect.left;

INSTANTIATE_TEST_SUITE_P(
    Pixels, HitTest,
    ::testing::Values(
        HitCase{kFirst, kFirst, std::pair{0, 0}},
        HitCase{kSecond - 1, kSecond - 1, std::pair{0, 0}},
        HitCase{kSecond, kSecond, std::pair{1, 1}}, HitCase{kSecond - 1, kSecond, std::pair{1, 0}},
        HitCase{kEnd - 1, kEnd - 1, std::pair{7, 7}}, HitCase{kEnd - 1, kFirst, std::pair{0, 7}},
        HitCase{kFirst, kEnd - 1, std::pair{7, 0}}, HitCase{kFirst - 1, kMiddle, std::nullopt},
        HitCase{kMiddle, kFirst - 1, std::nullopt}, HitCase{kEnd, kMiddle, std::nullopt},
        HitCase{kMiddle, kEnd, std::nullopt}, HitCase{kFirst - 1, kFirst - 1, std::nullopt},
        HitCase{kEnd, kEnd, std::nullopt}, HitCase{kScoreX, kMiddle, std::nullopt}));

// Coordinates come as signed 16-bit words: left of or above the client area
// they are negative, and must not wrap onto the board.
class RawClickTest : public GameTest, public ::testing::WithParamInterface<LPARAM> {};

TEST_P(RawClickTest, ClickOutsideTheClientAreaPlaysNothing) {
    const LPARAM lParam = GetParam();
    At(50, MarkEverySquare);
    At(60, [lParam] { headless::LButtonDownRaw(headless::MainWindow(), lParam); });
    const BoardSnapshot& after = SnapshotAt(70);
    RunGame(90);

    ASSERT_TRUE(after.taken);
    EXPECT_EQ(RowsText(after.board), RowsText(kAllMarked));
}

INSTANTIATE_TEST_SUITE_P(Words, RawClickTest,
                         ::testing::Values(MAKELPARAM(-10, 100), MAKELPARAM(100, -10),
                                           MAKELPARAM(-32768, -32768), MAKELPARAM(65535, 30),
                                           MAKELPARAM(30, 65535)));

}  // namespace
}  // namespace game_test
