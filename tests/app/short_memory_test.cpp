// The game while the layer runs out of memory for a moment: a frame drawn
// then may come out wrong or not at all, but nothing crashes, the next frame
// is whole, and the game releases everything at the end.
#include <win32_layer/allocation_failure.h>
#include <win32_layer/gdi_stats.h>

#include <string>

#include "app/layout.h"
#include "game_fixture.h"
#include "stderr_capture.h"

namespace game_test {
namespace {

namespace fail = w32layer::testing;

// The back buffer's pixels, four bytes each: allocations of this size and
// more fail while memory is short.
constexpr std::size_t kBackBufferBytes =
    std::size_t{layout::kBackBufferWidth} * layout::kBackBufferHeight * 4;

class ShortMemoryTest : public GameTest {
  protected:
    void TearDown() override {
        fail::StopFailingAllocations();
        GameTest::TearDown();
    }

    // Memory is short from 150 to 250, so the frame of 200 meets it.
    int RunWithShortMemory(std::size_t minimumBytes, int allowed) {
        firstFrame_ = Frames().size();
        At(150, [=] {
            w32layer::GiveBackKeptMemory();  // so the frame asks for all it uses
            fail::FailAllocations(minimumBytes, allowed);
        });
        At(250, [this] {
            fail::StopFailingAllocations();
            refused_ = fail::RefusedAllocations();
        });
        return RunGame(450);
    }

    // The frames after memory came back show the opening position, as they should.
    void ExpectWholeFramesAfterwards() {
        int whole = 0;
        for (std::size_t i = firstFrame_; i < Frames().size(); ++i) {
            const headless::Frame& frame = Frames()[i];
            if (frame.time > 250) {
                EXPECT_EQ(RowsText(frame), RowsText(OpeningBoard())) << "frame at " << frame.time;
                ++whole;
            }
        }
        EXPECT_EQ(whole, 2);  // 300 and 400
        const w32layer::GdiObjectCounts left = w32layer::LiveGdiObjects();
        EXPECT_EQ(left.memoryDCs, 0);
        EXPECT_EQ(left.windowDCs, 0);
        EXPECT_EQ(left.bitmaps, 0);
        EXPECT_EQ(left.brushes, 0);
        EXPECT_EQ(left.fonts, 0);
    }

    int refused_ = 0;
    std::size_t firstFrame_ = 0;  // of the last run
};

// At rest, the same position frame after frame, a frame asks the layer for no
// memory: what the frame before it freed serves it. The first frames may take
// what they keep; the one in the middle of the run gets nothing and is whole.
TEST_F(ShortMemoryTest, AFrameAtRestAsksTheLayerForNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the layer gives every object fresh memory";
#endif
    constexpr DWORD kFrame = layout::kFrameInterval;
    At(2 * kFrame + kFrame / 2, [] { fail::FailAllocations(); });
    At(3 * kFrame + kFrame / 2, [this] {
        fail::StopFailingAllocations();
        refused_ = fail::RefusedAllocations();
    });
    EXPECT_EQ(RunGame(4 * kFrame + kFrame / 2), 0);
    EXPECT_EQ(refused_, 0);
    int atRest = 0;
    for (const headless::Frame& frame : Frames()) {
        if (frame.time == 3 * kFrame) {
            EXPECT_EQ(RowsText(frame), RowsText(OpeningBoard()));
            ++atRest;
        }
    }
    EXPECT_EQ(atRest, 1);
}

TEST_F(ShortMemoryTest, AFrameWithNoMemoryAtAllIsFollowedByAWholeOne) {
    EXPECT_EQ(RunWithShortMemory(0, 0), 0);
    EXPECT_GT(refused_, 0);
    ExpectWholeFramesAfterwards();
}

TEST_F(ShortMemoryTest, AFrameWithoutItsBackBufferIsFollowedByAWholeOne) {
    // Enough for the DCs and the present, not for the back buffer.
    EXPECT_EQ(RunWithShortMemory(kBackBufferBytes, 0), 0);
    EXPECT_GT(refused_, 0);
    ExpectWholeFramesAfterwards();
}

TEST_F(ShortMemoryTest, MemoryRunningOutAtAnyPointOfAFrameIsSurvived) {
    // The first, second, ... allocation of the frame fails, and all after it.
    for (int allowed = 0; allowed < 1000; ++allowed) {
        SCOPED_TRACE("from allocation " + std::to_string(allowed) + " on");
        TearDown();
        SetUp();
        EXPECT_EQ(RunWithShortMemory(0, allowed), 0);
        ExpectWholeFramesAfterwards();
        if (refused_ == 0) {
            EXPECT_GT(allowed, 0);
            return;  // the frame got all it asked for
        }
    }
    ADD_FAILURE() << "a frame never stops allocating";
}

// Frame after frame without its back buffer: the player is told once, and
// the game plays on and shows whole frames when memory is back.
TEST_F(ShortMemoryTest, FramesWithoutMemoryAreReportedOnceOnStandardError) {
    fail::ForgetSaidTroubles();
    StderrCapture captured("short_memory_stderr.txt");
    firstFrame_ = Frames().size();
    At(150, [] {
        w32layer::GiveBackKeptMemory();  // so the frames ask for their back buffers
        fail::FailAllocations(kBackBufferBytes, 0);
    });
    At(750, [this] {
        fail::StopFailingAllocations();
        refused_ = fail::RefusedAllocations();
    });
    EXPECT_EQ(RunGame(950), 0);
    const std::string said = captured.Stop();
    EXPECT_GE(refused_, 5);  // the frames of 200 to 700
    std::size_t lines = 0;
    for (char c : said) {
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_NE(said.find("out of memory"), std::string::npos) << said;
    int whole = 0;
    for (std::size_t i = firstFrame_; i < Frames().size(); ++i) {
        if (Frames()[i].time > 750) {
            EXPECT_EQ(RowsText(Frames()[i]), RowsText(OpeningBoard()));
            ++whole;
        }
    }
    EXPECT_EQ(whole, 2);  // 800 and 900
}

}  // namespace
}  // namespace game_test
