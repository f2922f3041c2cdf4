#include "input_soak.h"

#include <win32_layer/headless.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/game_window.h"
#include "app/layout.h"
#include "board_text.h"
#include "reference_rules.h"
#include "game_texts.h"

namespace soak {
namespace hl = w32layer::headless;
using reference::CountCells;
using reference::Counts;
using reference::Side;
namespace {

constexpr int kFramesAllowedToSettle = 3;
// How long before the wrap the wrap scene may start; the soak starts inside this.
constexpr DWORD kWrapSceneLead = 60'000;

// Signed distance from a to b on the wrapping clock: > 0 when b is later.
std::int32_t TicksUntil(DWORD from, DWORD to) {
    return static_cast<std::int32_t>(to - from);
}

bool StartsBeforeWrap(DWORD time) {
    const DWORD untilWrap = 0u - time;
    return untilWrap >= 200 && untilWrap <= kWrapSceneLead;
}

bool HasMarks(const Board& board) {
    return CountCells(board).marks > 0;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace

InputSoak::InputSoak(SoakOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      reader_(LoadBmp(options_.resourceDir + "/ico1.bmp"),
              LoadBmp(options_.resourceDir + "/ico2.bmp")) {}

InputSoak::~InputSoak() {
    hl::SetPresentHook(nullptr);
    hl::SetMessageBoxAnswerer(nullptr);
}

SoakFigures InputSoak::Run() {
    hl::Reset(options_.startTime);
    hl::SetTimeLimit(0x7FFFFFFF);
    lastClock_ = hl::Now();
    g_game = nullptr;  // a game of an earlier run in this process is gone
    hl::SetPresentHook([this](const hl::Frame& frame) { OnPresent(frame); });
    hl::SetMessageBoxAnswerer([this](const hl::MessageBoxRecord& box) { return OnBox(box); });
    hl::After(1, [this] { Step(); });

    figures_.exitCode = WinMain(hl::Instance(), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
    g_game = nullptr;  // WinMain has deleted it; what comes now may only report

    hl::SetPresentHook(nullptr);
    hl::SetMessageBoxAnswerer(nullptr);
    if (figures_.failure.empty()) {
        if (figures_.exitCode != 0) {
            Fail("WinMain returned " + std::to_string(figures_.exitCode));
        } else if (hl::TimeLimitReached()) {
            Fail("the layer's safety stop had to close the window");
        } else if (hl::MainWindow() != nullptr) {
            Fail("a window is still alive after WinMain returned");
        } else {
            const w32layer::GdiObjectCounts left = w32layer::LiveGdiObjects();
            if (left.memoryDCs != 0 || left.windowDCs != 0 || left.bitmaps != 0 ||
                left.brushes != 0 || left.pens != 0 || left.fonts != 0) {
                Fail("GDI objects left alive after WinMain returned");
            } else if (StartsBeforeWrap(options_.startTime) && figures_.events > 0 &&
                       figures_.wrapsUnderBox == 0) {
                Fail("the clock never wrapped under a box with a reply pending");
            }
        }
    }
    return figures_;
}

void InputSoak::Fail(const std::string& what) {
    if (!figures_.failure.empty()) {
        return;
    }
    std::ostringstream text;
    text << "seed " << options_.seed << ", event " << lastEvent_ << " (" << lastEventName_
         << "), clock " << hl::Now() << ": " << what;
    if (g_game != nullptr && g_game->board != nullptr) {
        text << "\n" << Describe(*g_game->board);
    } else if (haveLastSeen_) {
        text << "\nthe board as last seen:\n" << Describe(lastSeen_);
    }
    figures_.failure = text.str();
    closing_ = true;
    CloseWhenPossible();
}

void InputSoak::CloseWhenPossible() {
    HWND window = hl::MainWindow();
    if (window == nullptr) {
        return;
    }
    if (hl::IsEnabled(window)) {
        hl::Close(window);
    }
    // A box may hold the window, or the close may be taken by the box loop:
    // look again shortly.
    hl::After(50, [this] { CloseWhenPossible(); });
}

void InputSoak::CheckBoard(const char* when) {
    if (g_game == nullptr || g_game->board == nullptr || !figures_.failure.empty()) {
        return;
    }
    const Board& board = *g_game->board;
    lastSeen_ = board;
    haveLastSeen_ = true;
    const auto flag = [](std::uint8_t value) { return value == 0 || value == 1; };
    if (!flag(board.gameOver) || !flag(board.boardFull) || !flag(board.humanMustPass)) {
        return Fail(std::string(when) + ": a flag is neither 0 nor 1");
    }
    for (std::int32_t cell : board.cells) {
        if (cell < CellEmpty || cell > CellLegal) {
            return Fail(std::string(when) + ": a cell holds " + std::to_string(cell));
        }
    }
    const Counts counts = CountCells(board);
    if (counts.marks > 0) {
        if (board.gameOver || board.humanMustPass) {
            return Fail(std::string(when) + ": marks on a board whose human may not move");
        }
        const reference::Squares playable = reference::PlayableSquares(board, Side::Human);
        for (int i = 0; i < 64; ++i) {
            if (playable[i] != (board.cells[i] == CellLegal)) {
                return Fail(std::string(when) + ": marks differ from the playable squares at " +
                            std::to_string(i));
            }
        }
    }
    if ((board.gameOver != 0) != reference::IsFinished(board)) {
        return Fail(std::string(when) + (board.gameOver ? ": gameOver in an unfinished game"
                                                        : ": a finished game without gameOver"));
    }
    if (board.boardFull && counts.empty != 0) {
        return Fail(std::string(when) + ": boardFull with empty squares");
    }
    if (board.humanMustPass && reference::HasMove(board, Side::Human)) {
        return Fail(std::string(when) + ": humanMustPass while the human can move");
    }
}

void InputSoak::Step() {
    if (hl::Now() < lastClock_) {
        ++figures_.clockWraps;
    }
    figures_.fakeMilliseconds += hl::Now() - lastClock_;
    lastClock_ = hl::Now();
    hl::SetTime(hl::Now());  // the safety stop counts from the last event
    if (closing_) {
        return;
    }
    CheckBoard("after the last event");
    if (!figures_.failure.empty()) {
        return;
    }
    if (WrapSceneHoldsInput()) {
        hl::After(10, [this] { Step(); });
        return;
    }
    if (figures_.events >= options_.events) {
        closing_ = true;
        CloseWhenPossible();
        return;
    }
    lastEvent_ = figures_.events++;
    RandomEvent();
    if (options_.trace) {
        std::fprintf(stderr, "%10u event %lld: %s\n", static_cast<unsigned>(hl::Now()),
                     static_cast<long long>(lastEvent_), lastEventName_.c_str());
    }
    ScheduleNext();
}

void InputSoak::RandomEvent() {
    HWND window = hl::MainWindow();
    if (window == nullptr) {
        return Fail("the game window is gone");
    }
    const Board& board = *g_game->board;
    const int roll = static_cast<int>(random_.Between(0, 999));
    if (roll < 400) {
        // A click somewhere on a marked square, when there is one.
        lastEventName_ = "click on a mark";
        int marks[64];
        int count = 0;
        for (int i = 0; i < 64; ++i) {
            if (board.cells[i] == CellLegal) {
                marks[count++] = i;
            }
        }
        if (count == 0) {
            return;
        }
        const int square = marks[random_.Between(0, count - 1)];
        const int x =
            SquareLeft(square % 8) + static_cast<int>(random_.Between(0, layout::kSquareSize - 1));
        const int y =
            SquareTop(square / 8) + static_cast<int>(random_.Between(0, layout::kSquareSize - 1));
        const bool enabled = hl::IsEnabled(window);
        figures_.clicksOnMarks += enabled ? 1 : 0;
        Click(window, x, y);
        if (enabled && !inBurst_) {
            ExpectHumanDiscLater(square);
        }
    } else if (roll < 500) {
        lastEventName_ = "click near the board";
        constexpr int kBeyond = layout::kBoardOrigin + layout::kBoardExtent + 5;
        Click(window, static_cast<int>(random_.Between(-5, kBeyond)),
              static_cast<int>(random_.Between(-5, kBeyond)));
    } else if (roll < 580) {
        lastEventName_ = "click anywhere";
        Click(window, static_cast<int>(random_.Between(-3000, 3000)),
              static_cast<int>(random_.Between(-3000, 3000)));
    } else if (roll < 630) {
        // Any pair of 16-bit words, negative and beyond the client area included.
        lastEventName_ = "raw button-down";
        const auto words = static_cast<DWORD>(random_.Next());
        deliveredClicks_ += hl::IsEnabled(window) ? 1 : 0;
        ++inputsSent_;
        hl::LButtonDownRaw(window, static_cast<LPARAM>(words),
                           static_cast<WPARAM>(random_.Between(0, 0x7F)));
    } else if (roll < 636) {
        lastEventName_ = "Escape";
        const int repeats = random_.PerMille(300) ? static_cast<int>(random_.Between(1, 5)) : 0;
        if (hl::IsEnabled(window)) {
            ++figures_.escapePresses;
            // A new game opens with the human to move: no reply left over
            // from the old game may play in it.
            ExpectOpeningLater(1, "just after Escape");
            ExpectOpeningLater(250, "250 ms after Escape");
        }
        ++inputsSent_;
        hl::KeyDown(window, VK_ESCAPE, false);
        for (int i = 0; i < repeats; ++i) {
            hl::KeyDown(window, VK_ESCAPE, true);
        }
        if (random_.PerMille(800)) {
            hl::KeyUp(window, VK_ESCAPE);
        }
    } else if (roll < 690) {
        lastEventName_ = "other key";
        WPARAM key = static_cast<WPARAM>(random_.Between(0x01, 0xFE));
        if (key == VK_ESCAPE) {
            key = VK_SPACE;
        }
        const int repeats = random_.PerMille(300) ? static_cast<int>(random_.Between(1, 8)) : 0;
        ++inputsSent_;
        hl::KeyDown(window, key, false);
        for (int i = 0; i < repeats; ++i) {
            hl::KeyDown(window, key, true);
        }
        hl::KeyUp(window, key);
    } else if (roll < 715) {
        lastEventName_ = "resize";
        if (random_.PerMille(300)) {
            hl::Resize(window, kClientWidth, kClientHeight);
        } else {
            hl::Resize(window, static_cast<int>(random_.Between(0, 1600)),
                       static_cast<int>(random_.Between(0, 1000)));
        }
    } else if (roll < 730) {
        lastEventName_ = "minimise or restore";
        if (hl::IsMinimized(window)) {
            hl::Restore(window);
        } else {
            hl::Minimize(window);
        }
    } else if (roll < 745) {
        // The clock jumps, as after a suspended machine: up to ten minutes.
        lastEventName_ = "clock jump";
        const int kind = static_cast<int>(random_.Between(0, 3));
        const DWORD jumps[] = {0, static_cast<DWORD>(random_.Between(1, 1'000)),
                               static_cast<DWORD>(random_.Between(1'000, 60'000)),
                               static_cast<DWORD>(random_.Between(60'000, 600'000))};
        hl::SetTime(hl::Now() + jumps[kind]);
        ++clockJumps_;
    } else {
        lastEventName_ = "pause";
    }
}

void InputSoak::Click(HWND window, int x, int y) {
    deliveredClicks_ += hl::IsEnabled(window) ? 1 : 0;
    ++inputsSent_;
    hl::Click(window, x, y);
}

void InputSoak::ExpectHumanDiscLater(int square) {
    const std::int64_t inputs = inputsSent_;
    const std::int64_t jumps = clockJumps_;
    const std::int64_t results = figures_.resultBoxes;
    hl::After(1, [this, square, inputs, jumps, results] {
        // Only when nothing else came in meanwhile: more input, a jump of the
        // clock that brings the reply, or a result box whose reset clears the board.
        if (closing_ || inputs != inputsSent_ || jumps != clockJumps_ ||
            results != figures_.resultBoxes || g_game == nullptr) {
            return;
        }
        if (g_game->board->cells[square] != CellHuman) {
            Fail("a click on the mark at square " + std::to_string(square) + " did not play there");
        }
    });
}

void InputSoak::ExpectOpeningLater(DWORD delay, const char* when) {
    const std::int64_t clicks = deliveredClicks_;
    const std::int64_t jumps = clockJumps_;
    hl::After(delay, [this, clicks, jumps, when] {
        // A click since then may rightly have moved; a jump of the clock may
        // bring this check round before the game has even read its input.
        if (closing_ || clicks != deliveredClicks_ || jumps != clockJumps_ || g_game == nullptr) {
            return;
        }
        if (!reference::IsOpening(*g_game->board)) {
            Fail(std::string(when) + ": not the opening position, though no click came");
        }
    });
}

void InputSoak::ExpectComputerMoveLater(DWORD delay, int computerDiscsBefore) {
    const std::int64_t clicks = deliveredClicks_;
    const std::int64_t escapes = figures_.escapePresses;
    const std::int64_t jumps = clockJumps_;
    const std::size_t boxes = hl::MessageBoxes().size();
    hl::After(delay, [this, clicks, escapes, jumps, boxes, computerDiscsBefore] {
        // A later box (a result that resets the board) may rightly come first.
        if (closing_ || clicks != deliveredClicks_ || escapes != figures_.escapePresses ||
            jumps != clockJumps_ || boxes != hl::MessageBoxes().size() || g_game == nullptr) {
            return;
        }
        if (CountCells(*g_game->board).computer <= computerDiscsBefore) {
            Fail("no computer move after the pass notice");
        }
    });
}

bool InputSoak::WrapSceneHoldsInput() {
    if (wrapScene_ == WrapScene::Waiting) {
        const HWND window = hl::MainWindow();
        if (!StartsBeforeWrap(hl::Now()) || window == nullptr || !hl::IsEnabled(window)) {
            return false;
        }
        StartWrapScene();
    } else if (wrapScene_ == WrapScene::Clicked && TicksUntil(wrapReplyDue_, hl::Now()) > 1'000) {
        Fail("the last disc taken before the wrap brought no result box");
        return false;
    }
    return wrapScene_ != WrapScene::Waiting && wrapScene_ != WrapScene::Done;
}

void InputSoak::StartWrapScene() {
    // The human's (0, 2) takes the computer's only disc.
    Board& board = *g_game->board;
    board = Board{};
    board.cells[0] = CellHuman;
    board.cells[1] = CellComputer;
    board.MarkHumanMoves();
    lastEventName_ = "the last disc taken just before the wrap";
    // A jump to 50 ms before the wrap: the click is read at once, and the
    // frame that is overdue by then opens the box before the reply is due.
    hl::SetTime(0u - 50);
    ++clockJumps_;
    wrapReplyDue_ = hl::Now() + layout::kReplyDelay;
    wrapScene_ = WrapScene::Clicked;
    Click(hl::MainWindow(), SquareCentreX(2), SquareCentreY(0));
}

void InputSoak::OnWrapSceneBox(hl::MessageBoxAnswer& answer) {
    const Board& board = *g_game->board;
    Board expected{};
    expected.cells[0] = expected.cells[1] = expected.cells[2] = CellHuman;
    expected.gameOver = 1;
    if (std::memcmp(&board, &expected, sizeof(Board)) != 0) {
        return Fail("the reply due at " + std::to_string(wrapReplyDue_) +
                    " ran before its time, or the last disc was not taken");
    }
    const std::int32_t untilReply = TicksUntil(hl::Now(), wrapReplyDue_);
    if (untilReply <= 1 || TicksUntil(hl::Now(), 0u) <= 0) {
        return Fail("the result box opened too late to cross the wrap with a reply pending");
    }
    wrapScene_ = WrapScene::BoxOpen;
    answer.openFor = static_cast<DWORD>(untilReply) + 100;
    answer.how = hl::Dismissal::Ok;
    // Across the wrap, the reply runs under the box at its time, not before.
    hl::After(static_cast<DWORD>(untilReply) - 1, [this] {
        if (g_game != nullptr && std::memcmp(&drawnBoard_, g_game->board, sizeof(Board)) != 0) {
            Fail("the reply due at " + std::to_string(wrapReplyDue_) +
                 " ran under the box before its time");
        }
    });
    hl::After(static_cast<DWORD>(untilReply) + 1, [this] {
        if (g_game == nullptr || !figures_.failure.empty()) {
            return;
        }
        // No move for the computer, but the marking finds the human without one.
        if (!g_game->board->humanMustPass) {
            return Fail("the reply due at " + std::to_string(wrapReplyDue_) +
                        " did not run under the open box");
        }
        ++figures_.wrapsUnderBox;
        wrapScene_ = WrapScene::Done;
    });
}

void InputSoak::ScheduleNext() {
    const int roll = static_cast<int>(random_.Between(0, 999));
    DWORD delay = 0;
    if (roll < 100) {
        delay = 0;  // a burst: the next event joins this one in the queue
    } else if (roll < 550) {
        delay = static_cast<DWORD>(random_.Between(1, 60));
    } else if (roll < 936) {
        delay = static_cast<DWORD>(random_.Between(60, 250));
    } else if (roll < 996) {
        delay = static_cast<DWORD>(random_.Between(250, 1'500));
    } else {
        delay = static_cast<DWORD>(random_.Between(1'500, 20'000));
    }
    inBurst_ = delay == 0;
    hl::After(delay, [this] { Step(); });
}

hl::MessageBoxAnswer InputSoak::OnBox(const hl::MessageBoxRecord& box) {
    hl::MessageBoxAnswer answer;
    if (closing_ || g_game == nullptr || g_game->board == nullptr) {
        return answer;
    }
    const Board& board = *g_game->board;
    drawnBoard_ = board;
    boxThisFrame_ = true;
    if (shownAt_ == hl::Now()) {
        gdiCheckPending_ = false;  // shown in the middle of its frame
    }
    // The game marks its pass notice with a warning icon; every other box is a result.
    boxWasResult_ = (box.type & MB_ICONWARNING) == 0;
    const std::string text = Narrow(box.text);
    // Boxes never nest, so only the one before this can still be open.
    const auto& boxes = hl::MessageBoxes();
    if (boxes.size() > 1 && boxes[boxes.size() - 2].open) {
        Fail("a box \"" + text + "\" opened while another was open");
    } else if (const std::string wrong = ShownPictureMismatch(board); !wrong.empty()) {
        Fail("box \"" + text + "\" opened over another position: " + wrong);
    } else if (box.caption != game_texts::kGameName || box.owner != hl::MainWindow()) {
        Fail("box \"" + text + "\" with a wrong caption or owner");
    } else if (boxWasResult_) {
        ++figures_.resultBoxes;
        if (!board.gameOver || !reference::IsFinished(board)) {
            Fail("result box \"" + text + "\" in a game that is not over");
        } else if (box.text != reference::ResultText(board)) {
            Fail("result box \"" + text + "\" where the counts give \"" +
                 Narrow(reference::ResultText(board)) + "\"");
        } else if (box.type != (MB_OK | MB_ICONINFORMATION)) {
            Fail("result box of type " + std::to_string(box.type));
        }
    } else {
        ++figures_.passBoxes;
        if (box.text != game_texts::kPassNotice) {
            Fail("pass notice \"" + text + "\" where \"" + Narrow(game_texts::kPassNotice) +
                 "\" was expected");
        } else if (board.gameOver || !board.humanMustPass ||
                   reference::HasMove(board, Side::Human) ||
                   !reference::HasMove(board, Side::Computer)) {
            Fail("pass notice without a forced pass");
        } else if (box.type != (MB_OK | MB_ICONWARNING)) {
            Fail("pass notice of type " + std::to_string(box.type));
        }
    }
    if (!figures_.failure.empty()) {
        return answer;
    }

    const int roll = static_cast<int>(random_.Between(0, 999));
    if (roll < 300) {
        answer.openFor = 0;
    } else if (roll < 750) {
        answer.openFor = static_cast<DWORD>(random_.Between(1, 150));
    } else if (roll < 970) {
        answer.openFor = static_cast<DWORD>(random_.Between(150, 2'000));
    } else {
        answer.openFor = static_cast<DWORD>(random_.Between(2'000, 60'000));
    }
    const hl::Dismissal ways[] = {hl::Dismissal::Ok, hl::Dismissal::Enter, hl::Dismissal::Space,
                                  hl::Dismissal::Escape, hl::Dismissal::CloseButton};
    answer.how = ways[random_.Between(0, 4)];
    if (wrapScene_ == WrapScene::Clicked && boxWasResult_) {
        OnWrapSceneBox(answer);
        if (!figures_.failure.empty()) {
            return answer;
        }
    }
    // What dismissing the box leads to, checked just after it has gone.
    if (boxWasResult_) {
        ExpectOpeningLater(answer.openFor + 1, "just after the result box");
        ExpectOpeningLater(answer.openFor + 250, "250 ms after the result box");
    } else {
        ExpectComputerMoveLater(answer.openFor + 1, CountCells(board).computer);
    }
    if (answer.openFor > 0) {
        // Just before the box goes: did the reply timer run meanwhile?
        hl::After(answer.openFor - 1, [this] {
            if (g_game != nullptr && std::memcmp(&drawnBoard_, g_game->board, sizeof(Board)) != 0) {
                ++figures_.boxesWithReply;
            }
        });
    }
    return answer;
}

// What the window shows as a box opens, as far as it can be read.
std::string InputSoak::ShownPictureMismatch(const Board& board) const {
    const hl::Frame& shown = hl::LastFrame();
    const bool readable = shown.width > 2 && shown.height > 2 && !shown.minimized &&
                          FrameReader::IsGameFrame(PixelView::Of(shown));
    return readable ? PictureMismatch(shown, board) : std::string();
}

std::string InputSoak::PictureMismatch(const hl::Frame& frame, const Board& board) const {
    int shownHuman = 0;
    int shownComputer = 0;
    bool wholeBoard = true;
    for (int i = 0; i < 64; ++i) {
        const Shown shown = reader_.Square(PixelView::Of(frame), i / 8, i % 8);
        if (shown == Shown::Clipped) {
            wholeBoard = false;
            continue;
        }
        if (shown != ShownFor(board.cells[i])) {
            return "square " + std::to_string(i) + " shows a " + ShownName(shown) +
                   " where the board holds '" + CellSymbol(board.cells[i]) + "'\n" +
                   Describe(board);
        }
        shownHuman += shown == Shown::Human ? 1 : 0;
        shownComputer += shown == Shown::Computer ? 1 : 0;
    }
    const Counts counts = CountCells(board);
    if (wholeBoard && (shownHuman != counts.human || shownComputer != counts.computer)) {
        return "the frame shows other disc counts than the board holds";
    }
    return {};
}

void InputSoak::OnPresent(const hl::Frame& frame) {
    if (g_game == nullptr || g_game->board == nullptr || !figures_.failure.empty()) {
        return;
    }
    // While a box is open no frame is drawn, so a present now is the system
    // painting the window after a resize.
    const auto& boxes = hl::MessageBoxes();
    if (!boxes.empty() && boxes.back().open) {
        ++figures_.paints;
        return;
    }
    shownAt_ = hl::Now();
    const bool tiny = frame.width <= 2 || frame.height <= 2;
    if (!tiny && !FrameReader::IsGameFrame(PixelView::Of(frame))) {
        ++figures_.paints;
        return;
    }
    ++figures_.frames;
    if (options_.trace) {
        const Counts counts = CountCells(*g_game->board);
        std::fprintf(stderr, "%10u frame%s: %d human, %d computer, %d marks\n",
                     static_cast<unsigned>(hl::Now()), boxThisFrame_ ? " after a box" : "",
                     counts.human, counts.computer, counts.marks);
    }
    // A frame shown because a box opens still holds its DCs; its objects are
    // counted only once it has given them back, at the next present.
    // The baseline too comes from a frame that opened no box.
    if (gdiCheckPending_ && !haveGdiBaseline_) {
        haveGdiBaseline_ = true;
        gdiBaseline_ = pendingGdi_;
    } else if (gdiCheckPending_ && !(pendingGdi_ == gdiBaseline_)) {
        return Fail("the count of live GDI objects moved between frames");
    }
    pendingGdi_ = w32layer::LiveGdiObjects();
    gdiCheckPending_ = true;

    const Board& now = *g_game->board;
    lastSeen_ = now;
    haveLastSeen_ = true;
    const Board& drawn = now;
    if (const std::string wrong = PictureMismatch(frame, drawn); !wrong.empty()) {
        return Fail(wrong);
    }

    boxThisFrame_ = false;

    if (tiny) {
        return;  // nothing shows, and a paint cannot be told from a frame
    }

    // A finished game must be announced, and a human move answered, within a
    // few frames: the same position may not stay waiting for either.
    const bool same = std::memcmp(&now, &lastFrameBoard_, sizeof(Board)) == 0;
    lastFrameBoard_ = now;
    framesOver_ = now.gameOver ? (same ? framesOver_ + 1 : 1) : 0;
    const bool waiting = !now.gameOver && !now.humanMustPass && !HasMarks(now);
    framesWaiting_ = waiting ? (same ? framesWaiting_ + 1 : 1) : 0;
    if (framesOver_ > kFramesAllowedToSettle) {
        return Fail("a finished game stays without a result");
    }
    if (framesWaiting_ > kFramesAllowedToSettle) {
        return Fail("the computer's reply never comes");
    }
}

}  // namespace soak
