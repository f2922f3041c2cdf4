// Drives the real game (WinMain on the headless backend) with a long seeded
// stream of random input, clock jumps, resizes and slowly answered message
// boxes, and checks the board, the boxes and every presented frame after
// each event.
#pragma once

#include <windows.h>
#include <win32_layer/gdi_stats.h>
#include <win32_layer/headless.h>

#include <cstdint>
#include <memory>
#include <string>

#include "frame_reader.h"
#include "rules/board_rules.h"
#include "random_source.h"

namespace soak {

struct SoakOptions {
    std::uint64_t seed = 1;
    std::int64_t events = 10'000;
    DWORD startTime = 0xFFFFFFFFu - 2'000;  // the clock wraps soon after the start
    std::string resourceDir;                // where ico1.bmp and ico2.bmp are
    bool trace = false;                     // every event and frame on standard error
};

struct SoakFigures {
    std::int64_t events = 0;
    std::int64_t clicksOnMarks = 0;  // clicks aimed at a marked square while the window took input
    std::int64_t resultBoxes = 0;    // games that came to a result
    std::int64_t passBoxes = 0;
    std::int64_t escapePresses = 0;   // Escape key-downs the window took
    std::int64_t boxesWithReply = 0;  // boxes during which the reply timer ran
    std::int64_t frames = 0;          // frames the game drew and presented
    std::int64_t paints = 0;          // presents of the system's own painting
    std::int64_t clockWraps = 0;
    std::int64_t wrapsUnderBox = 0;  // wraps crossed with a result box open and a reply pending
    std::uint64_t fakeMilliseconds = 0;
    int exitCode = -1;
    std::string failure;  // empty when every check held
};

class InputSoak {
  public:
    explicit InputSoak(SoakOptions options);
    ~InputSoak();

    SoakFigures Run();

  private:
    void Step();
    void RandomEvent();
    void ScheduleNext();
    // Just before the clock wraps, a move that takes the computer's last disc:
    // its result box opens before the wrap and the reply falls due after it.
    bool WrapSceneHoldsInput();
    void StartWrapScene();
    void OnWrapSceneBox(w32layer::headless::MessageBoxAnswer& answer);
    void CloseWhenPossible();
    void Click(HWND window, int x, int y);
    // Unless a click comes first, the board is to be the opening position delay ms from now.
    void ExpectOpeningLater(DWORD delay, const char* when);
    // Unless other input comes first, the clicked marked square is to hold the human's disc.
    void ExpectHumanDiscLater(int square);

    void CheckBoard(const char* when);
    w32layer::headless::MessageBoxAnswer OnBox(const w32layer::headless::MessageBoxRecord& box);
    void OnPresent(const w32layer::headless::Frame& frame);
    std::string PictureMismatch(const w32layer::headless::Frame& frame, const Board& board) const;
    std::string ShownPictureMismatch(const Board& board) const;
    void ExpectComputerMoveLater(DWORD delay, int computerDiscsBefore);
    void Fail(const std::string& what);

    SoakOptions options_;
    RandomSource random_;
    FrameReader reader_;
    SoakFigures figures_;

    DWORD lastClock_ = 0;
    bool closing_ = false;
    bool haveGdiBaseline_ = false;
    w32layer::GdiObjectCounts gdiBaseline_;
    w32layer::GdiObjectCounts pendingGdi_;
    bool gdiCheckPending_ = false;

    // The frame that opens a box is shown before it, so the box's board must
    // be the one last shown; the next frame shows what the box led to.
    bool boxThisFrame_ = false;
    bool boxWasResult_ = false;
    Board drawnBoard_{};  // the board when the box opened
    DWORD shownAt_ = 0;   // when the last frame was presented
    Board lastFrameBoard_{};
    int framesOver_ = 0;     // frames in a row on one finished position
    int framesWaiting_ = 0;  // frames in a row on one position with no marks, pass or result
    std::int64_t deliveredClicks_ = 0;
    std::int64_t clockJumps_ = 0;
    std::int64_t inputsSent_ = 0;
    bool inBurst_ = false;  // this event shares the queue with the one before
    std::int64_t lastEvent_ = -1;
    std::string lastEventName_;

    enum class WrapScene { Waiting, Clicked, BoxOpen, Done };
    WrapScene wrapScene_ = WrapScene::Waiting;
    DWORD wrapReplyDue_ = 0;

    // The board as last seen, for the failure report once the game is gone.
    Board lastSeen_{};
    bool haveLastSeen_ = false;
};

}  // namespace soak
