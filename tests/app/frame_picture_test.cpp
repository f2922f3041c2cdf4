// What a presented frame shows: the green background, the disc pictures on
// their squares, the light-blue marks, the grid over everything on the board,
// and the score texts in their rectangles and colours.
#include <string>

#include "app/layout.h"
#include "game_fixture.h"
#include "colour_check.h"

namespace game_test {
namespace {

constexpr COLORREF kGreen = layout::kBackgroundColor;
constexpr COLORREF kBlack = RGB(0, 0, 0);  // the DC's default pen: the grid and the outlines
constexpr COLORREF kMarkBlue = layout::kMarkColor;
// Both axes share this origin, so the left and top grid lines run along x = kFirst and y = kFirst,
// and line n of either set lies at kFirst + n * kSquare.
constexpr int kFirst = layout::kBoardOrigin;
constexpr int kSquare = layout::kSquareSize;
constexpr int kEnd = layout::kBoardOrigin + layout::kBoardExtent;  // the last grid line
// The game's score font (app/game_window.cpp), which app/layout.h does not
// hold: this figure is held here on purpose.
constexpr int kScoreFontHeight = 50;
// The three score texts' rectangles together, and a row a little below them.
constexpr RECT kScoreRects{layout::kHumanCountRect.left, layout::kHumanCountRect.top,
                           layout::kComputerCountRect.right, layout::kHumanCountRect.bottom};
// The checks of plain background split here: ScoreTest covers the band above this row,
// GridLinesAndBackground the rows from it down.
constexpr int kBelowScore = kScoreRects.bottom + 5;

// After the worked example's reply: three discs each and five marks.
constexpr Position kAfterReply =
    "........"
    "..*....."
    "..*CH..."
    "..*CH..."
    "..*CH..."
    "..*....."
    "........"
    "........";

class FramePictureTest : public GameTest {
  protected:
    // The frame presented at the given time.
    const headless::Frame* FrameAt(DWORD time) const {
        // The pointer reaches into the fixture's own vector of frames, which may reallocate when
        // another is presented, so call this only once RunGame has returned.
        for (const auto& frame : Frames()) {
            if (frame.time == time) {
                return &frame;
            }
        }
        // The time must match exactly. The tests assert on null before they read a pixel, so a
        // frame that came late or not at all is a plain failure.
        return nullptr;
    }
};

// The human's move between the first two frames, and the first frame that shows the reply.
constexpr DWORD kMove = AfterFrame(1);
// The reply falls due at kMove + kReply and is seen at the next multiple of kFrame. With frames
// 100 ms apart, kMove is 150, and a due time of 201 to 300 gives the frame of 300.
constexpr DWORD kReplyFrame = FrameAfter(kMove + kReply);

// Each line includes its first pixel and excludes its end point, as GDI's LineTo draws it. So
// (kEnd, kEnd - 1) is on the last vertical line, while (kEnd, kEnd) is on neither set. The range
// checks are needed beside the remainder, which is also 0 at kFirst - kSquare.
bool OnGrid(int x, int y) {
    const bool onVertical =
        x >= kFirst && x <= kEnd && (x - kFirst) % kSquare == 0 && y >= kFirst && y < kEnd;
    const bool onHorizontal =
        y >= kFirst && y <= kEnd && (y - kFirst) % kSquare == 0 && x >= kFirst && x < kEnd;
    return onVertical || onHorizontal;
}

TEST_F(FramePictureTest, DiscsAreTheirPicturesUnderTheGrid) {
    // The human's disc at (2, 4) turns (3, 4); the computer answers at (2, 3) and turns (3, 3),
    // which gives the six discs of kAfterReply.
    ClickSquareAt(kMove, 2, 4);
    // Closing half an interval after the wanted frame lets that frame be presented and ends the
    // run before the next.
    RunGame(kReplyFrame + kFrame / 2);
    const headless::Frame* frame = FrameAt(kReplyFrame);
    ASSERT_NE(frame, nullptr);
    // A picture that could not be read is empty, with width 0. Stopping here keeps the loops below
    // from indexing into no pixels.
    ASSERT_EQ(HumanDisc().width, kSquare);
    ASSERT_EQ(ComputerDisc().width, kSquare);

    const Board expected = BoardFrom(kAfterReply);
    int discs = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Cells are stored row by row: square (2, 4) is cell 2 * 8 + 4 = 20.
            const std::int32_t cell = expected.cells[row * 8 + column];
            if (cell != CellHuman && cell != CellComputer) {
                continue;
            }
            ++discs;
            const Picture& picture = cell == CellHuman ? HumanDisc() : ComputerDisc();
            const int left = SquareLeft(column);
            const int top = SquareTop(row);
            // Differing pixels are counted and checked once per square, so a shifted picture gives
            // one failure instead of one for each pixel.
            int differences = 0;
            for (int y = 0; y < kSquare; ++y) {
                for (int x = 0; x < kSquare; ++x) {
                    // The grid's black over the picture's top row and left column.
                    const std::uint32_t shown = x == 0 || y == 0 ? 0 : picture.Pixel(x, y);
                    differences += frame->Pixel(left + x, top + y) != shown ? 1 : 0;
                }
            }
            EXPECT_EQ(differences, 0) << "square (" << row << ", " << column << ")";
        }
    }
    // Without this count the test would also pass if no square had been compared.
    EXPECT_EQ(discs, 6);
}

TEST_F(FramePictureTest, MarksAreLightBlueCirclesWithABlackOutline) {
    ClickSquareAt(kMove, 2, 4);
    RunGame(kReplyFrame + kFrame / 2);
    const headless::Frame* frame = FrameAt(kReplyFrame);
    ASSERT_NE(frame, nullptr);

    const Board expected = BoardFrom(kAfterReply);
    // The mark's centre. The second blue probe, at 0.3 across and 0.65 down, is 0.2 and 0.15 of
    // the size away from it: a distance of 0.25, halfway to the outline.
    constexpr int kMiddle = layout::kMarkSize / 2;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // SquareLeft and SquareTop are themselves black grid lines, and the pixel just before
            // the mark is expected to be green, so these checks need an inset of at least 2.
            const int left = SquareLeft(column) + layout::kMarkInset;
            const int top = SquareTop(row) + layout::kMarkInset;
            const int right = left + layout::kMarkSize;
            const int bottom = top + layout::kMarkSize;
            SCOPED_TRACE("square (" + std::to_string(row) + ", " + std::to_string(column) + ")");
            const std::int32_t cell = expected.cells[row * 8 + column];
            if (cell != CellLegal) {
                // An empty square must show no mark at its centre. Squares with discs are left to
                // the disc test.
                if (cell == CellEmpty) {
                    EXPECT_COLOUR(frame->Color(left + kMiddle, top + kMiddle), kGreen);
                }
                continue;
            }
            EXPECT_COLOUR(frame->Color(left + kMiddle, top + kMiddle), kMarkBlue);
            // Off the middle, inside the curve: 0.3 and 0.65 of the way across.
            EXPECT_COLOUR(
                frame->Color(left + layout::kMarkSize * 3 / 10, top + layout::kMarkSize * 13 / 20),
                kMarkBlue);
            // The outline at the four extremes of the kMarkSize x kMarkSize figure ...
            EXPECT_COLOUR(frame->Color(left, top + kMiddle), kBlack);
            // right and bottom are one past the figure, as in GDI rectangles: the outline's last
            // pixel is at right - 1, and right itself is already background.
            EXPECT_COLOUR(frame->Color(right - 1, top + kMiddle), kBlack);
            EXPECT_COLOUR(frame->Color(left + kMiddle, top), kBlack);
            EXPECT_COLOUR(frame->Color(left + kMiddle, bottom - 1), kBlack);
            // ... and nothing outside it.
            EXPECT_COLOUR(frame->Color(left - 1, top + kMiddle), kGreen);
            EXPECT_COLOUR(frame->Color(right, top + kMiddle), kGreen);
            EXPECT_COLOUR(frame->Color(left + kMiddle, top - 1), kGreen);
            EXPECT_COLOUR(frame->Color(left + kMiddle, bottom), kGreen);
            // The corner of the bounding box lies outside the curve; a square mark would colour
            // it.
            EXPECT_COLOUR(frame->Color(left, top), kGreen);
        }
    }
}

TEST_F(FramePictureTest, NoMarksWhileTheReplyIsPending) {
    ClickSquareAt(kMove, 2, 4);
    // The frame checked is the first after the move: 150 rounds up to 200. The reply is still
    // pending then only as long as kReply is more than half of kFrame.
    RunGame(FrameAfter(kMove) + kFrame / 2);
    const headless::Frame* frame = FrameAt(FrameAfter(kMove));
    ASSERT_NE(frame, nullptr);
    // The move has already turned (3, 4), but no square reads as a mark: the human's next squares
    // appear only with the reply.
    EXPECT_EQ(RowsText(*frame), RowsText("........"
                                         "........"
                                         "....H..."
                                         "...HH..."
                                         "...CH..."
                                         "........"
                                         "........"
                                         "........"));
}

TEST_F(FramePictureTest, GridLinesAndBackground) {
    RunGame(AfterFrame(1));
    ASSERT_EQ(Frames().size(), 1u);
    const headless::Frame& frame = Frames()[0];
    // Only the empty squares of this board must be plain green. In a square with a disc or a mark,
    // this test checks the grid lines alone.
    const Board opening = OpeningBoard();

    int wrong = 0;
    for (int y = 0; y < kEnd + 5; ++y) {
        for (int x = 0; x < kEnd + 5; ++x) {
            // Outside the board these are no valid indices: x = kEnd gives column 8, for example.
            // The cell lookup below is therefore reached only when inBoard holds.
            const int row = (y - kFirst) / kSquare;
            const int column = (x - kFirst) / kSquare;
            const bool inBoard = x > kFirst && y > kFirst && x < kEnd && y < kEnd;
            if (OnGrid(x, y)) {
                wrong += frame.Color(x, y) != kBlack ? 1 : 0;
            } else if (!inBoard || opening.cells[row * 8 + column] == CellEmpty) {
                wrong += frame.Color(x, y) != kGreen ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The lines stop short of their end points: the far corner stays green.
    EXPECT_COLOUR(frame.Color(kEnd, kEnd), kGreen);
    // One pixel before the corner, both lines are still drawn.
    EXPECT_COLOUR(frame.Color(kEnd - 1, kEnd), kBlack);
    EXPECT_COLOUR(frame.Color(kEnd, kEnd - 1), kBlack);
    // Right of the board and below the score there is only background.
    for (int y = kBelowScore; y < frame.height; y += 7) {
        // Every seventh pixel each way is enough to find stray drawing, and the assertion stops at
        // the first one found.
        for (int x = kEnd + 5; x < frame.width; x += 7) {
            ASSERT_COLOUR(frame.Color(x, y), kGreen) << x << ", " << y;
        }
    }
}

// The score drawn as the game must draw it, with the layer's own text
// drawing: the same font request, colour, rectangle and format, on the
// background colour.
struct TextPicture {
    RECT rect;
    // Row by row from the rectangle's top left corner; ScoreTest walks the frame in the same order
    // with a running index.
    std::vector<COLORREF> pixels;
};

// Takes its device context from the game's window, so it must run while the game does, from a
// scheduled action.
TextPicture ReferenceText(const std::wstring& text, COLORREF colour, RECT rect) {
    static constexpr wchar_t kFace[] = {0xFF8E, 0xFF62, 0xFF88, 0x6A30, 0xFF85, 0xFF7A, 0xFF9A, 0};
    const HWND hwnd = headless::MainWindow();
    HDC window = GetDC(hwnd);
    HDC dc = CreateCompatibleDC(window);
    // Made from the window's context, not from dc: a new memory context holds a monochrome bitmap,
    // and a bitmap compatible with it would have no colours.
    HBITMAP bitmap =
        CreateCompatibleBitmap(window, layout::kBackBufferWidth, layout::kBackBufferHeight);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = CreateFontW(kScoreFontHeight, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, kFace);
    HGDIOBJ oldFont = SelectObject(dc, font);
    HBRUSH green = CreateSolidBrush(kGreen);
    const RECT whole{0, 0, layout::kBackBufferWidth, layout::kBackBufferHeight};
    // A new bitmap's contents are undefined, and the transparent text mode leaves whatever lies
    // behind the letters, so the background has to be laid down first.
    FillRect(dc, &whole, green);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT drawn = rect;
    // Without DT_NOCLIP the text is cut off at the rectangle, which the comparison relies on.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &drawn, DT_CENTER);

    TextPicture picture{rect, {}};
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            picture.pixels.push_back(GetPixel(dc, x, y));
        }
    }
    // The old objects go back first, because GDI does not delete a font or bitmap properly while
    // it is selected into a context.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(green);
    DeleteDC(dc);
    DeleteObject(bitmap);
    ReleaseDC(hwnd, window);
    return picture;
}

struct ScoreCase {
    const char* name;
    Position position;
    // The expected counts are written out by hand, so they do not depend on the game's own
    // counting.
    int human;
    int computer;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of ScoreCase;
// otherwise failures would print the struct's raw bytes.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << c.name;
}

class ScoreTest : public FramePictureTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreTest, CountsInTheirRectanglesAndColours) {
    const ScoreCase& c = GetParam();
    PositionAt(kFrame / 2, c.position);
    std::vector<TextPicture> expected;
    // The action captures expected by reference, which holds because RunGame runs it before this
    // function returns.
    At(kFrame / 2 + 1, [&] {
        expected.push_back(ReferenceText(std::to_wstring(c.human), layout::kHumanCountColor,
                                         layout::kHumanCountRect));
        expected.push_back(ReferenceText(L":", layout::kColonColor, layout::kColonRect));
        expected.push_back(ReferenceText(std::to_wstring(c.computer), layout::kComputerCountColor,
                                         layout::kComputerCountRect));
    });
    RunGame(AfterFrame(1));
    const headless::Frame* frame = FrameAt(FrameTime(1));
    ASSERT_NE(frame, nullptr);
    // Shows that the scheduled action ran; with an empty list the loop below would check nothing.
    ASSERT_EQ(expected.size(), 3u);

    for (const TextPicture& text : expected) {
        int inked = 0;
        int differences = 0;
        std::size_t i = 0;
        for (int y = text.rect.top; y < text.rect.bottom; ++y) {
            for (int x = text.rect.left; x < text.rect.right; ++x, ++i) {
                // Two blank pictures would match perfectly, so the reference must also contain
                // pixels that differ from the background.
                inked += text.pixels[i] != kGreen ? 1 : 0;
                differences += frame->Color(x, y) != text.pixels[i] ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 20) << "a text at x " << text.rect.left << " draws something";
        EXPECT_EQ(differences, 0) << "the text at x " << text.rect.left;
    }
    // Texts are clipped to their rectangles: the rest of the score's band is background.
    for (int y = 0; y < kBelowScore; ++y) {
        for (int x = kEnd + 5; x < frame->width; ++x) {
            // Leaves out one rectangle spanning all three texts. It takes its top and bottom from
            // the human's count alone, so the three must share them.
            if (y >= kScoreRects.top && y < kScoreRects.bottom && x >= kScoreRects.left &&
                x < kScoreRects.right) {
                continue;
            }
            ASSERT_COLOUR(frame->Color(x, y), kGreen) << x << ", " << y;
        }
    }
}

// The cases cover one digit each, a zero that must still be drawn, and two digits: 8 + 8 + 4 = 20
// human discs against 4 + 8 = 12.
INSTANTIATE_TEST_SUITE_P(Positions, ScoreTest,
                         ::testing::Values(ScoreCase{"Opening",
                                                     "........"
                                                     "........"
                                                     "........"
                                                     "...HC..."
                                                     "...CH..."
                                                     "........"
                                                     "........"
                                                     "........",
                                                     2, 2},
                                           ScoreCase{"ZeroComputerDiscs",
                                                     "HHHHH..."
                                                     "........"
                                                     "........"
                                                     "........"
                                                     "........"
                                                     "........"
                                                     "........"
                                                     "........",
                                                     5, 0},
                                           ScoreCase{"TwoDigits",
                                                     "HHHHHHHH"
                                                     "HHHHHHHH"
                                                     "HHHHCCCC"
                                                     "........"
                                                     "........"
                                                     "........"
                                                     "........"
                                                     "CCCCCCCC",
                                                     20, 12}),
                         [](const ::testing::TestParamInfo<ScoreCase>& param) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return param.param.name;
                         });

}  // namespace
}  // namespace game_test
