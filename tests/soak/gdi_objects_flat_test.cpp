// The game's frames give back every DC and bitmap they make, and its games
// leave no brush or font behind: the layer's live-object counts stay flat
// over a thousand played games and a hundred thousand presented frames.
#include <gtest/gtest.h>
#include <win32_layer/gdi_stats.h>
#include <win32_layer/headless.h>

#include <cstdint>
#include <functional>

#include "app/game_window.h"
#include "app/layout.h"
#include "frame_reader.h"
#include "random_source.h"

namespace {

namespace hl = w32layer::headless;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers look for bad accesses, and a tenth of the run shows them;
// the plain build proves the counts flat over the whole length.
constexpr int kGames = 100;
constexpr int kFrames = 10'000;
#else
constexpr int kGames = 1000;
constexpr int kFrames = 100'000;
#endif

TEST(GdiObjectsFlat, AThousandGamesAndAHundredThousandFrames) {
    hl::Reset();
    hl::SetTimeLimit(0x7FFFFFFF);
    g_game = nullptr;
    const w32layer::GdiObjectCounts before = w32layer::LiveGdiObjects();

    int results = 0;
    int gameFrames = 0;
    bool haveBaseline = false;
    w32layer::GdiObjectCounts baseline;
    // At each present only what the game owns is alive: its font and two
    // brushes; the frame's DCs and back buffer are gone already.
    auto onlyTheGames = [&before](const w32layer::GdiObjectCounts& counts) {
        return counts.memoryDCs == before.memoryDCs && counts.bitmaps == before.bitmaps &&
               counts.pens == before.pens && counts.brushes == before.brushes + 2 &&
               counts.fonts == before.fonts + 1;
    };
    // The first frame that leaves more than that, or other counts than the
    // first frame; the run stops there.
    int movedFrame = 0;
    DWORD movedAt = 0;
    w32layer::GdiObjectCounts moved;
    // A frame that opens a box is shown while it still holds its DCs, so the
    // counts taken at a present are judged only once no box followed it.
    bool pending = false;
    int pendingFrame = 0;
    DWORD pendingAt = 0;
    w32layer::GdiObjectCounts pendingCounts;
    auto judgePending = [&] {
        if (!pending) {
            return;
        }
        pending = false;
        if (!haveBaseline) {
            haveBaseline = true;
            baseline = pendingCounts;
        }
        if ((!onlyTheGames(pendingCounts) || !(pendingCounts == baseline)) && movedFrame == 0) {
            movedFrame = pendingFrame;
            movedAt = pendingAt;
            moved = pendingCounts;
            // Not from here: this present may be a box opening, and the
            // window takes no input until it has closed.
            hl::After(1, [] { hl::Close(hl::MainWindow()); });
        }
    };
    hl::SetPresentHook([&](const hl::Frame& frame) {
        if (frame.width > 2 && frame.height > 2 &&
            !FrameReader::IsGameFrame(PixelView::Of(frame))) {
            return;  // the system's painting before the first frame
        }
        ++gameFrames;
        judgePending();
        pending = true;
        pendingFrame = gameFrames;
        pendingAt = hl::Now();
        pendingCounts = w32layer::LiveGdiObjects();
    });
    hl::SetMessageBoxAnswerer([&](const hl::MessageBoxRecord& box) {
        if ((box.type & MB_ICONWARNING) == 0) {  // not a pass notice
            ++results;
        }
        if (pending && pendingAt == hl::Now()) {
            pending = false;  // shown in the middle of its frame
        }
        return hl::MessageBoxAnswer{};
    });

    soak::RandomSource random(99);
    std::function<void()> play = [&] {
        HWND window = hl::MainWindow();
        if (movedFrame != 0 || window == nullptr) {
            return;
        }
        if (results >= kGames) {
            // The games are done: let the idle game draw the rest of the frames.
            const int missing = kFrames - gameFrames;
            hl::After(missing > 0 ? static_cast<DWORD>(missing) * layout::kFrameInterval +
                                        layout::kFrameInterval / 2
                                  : 0,
                      [window] { hl::Close(window); });
            return;
        }
        int marks[64];
        int count = 0;
        for (int i = 0; i < 64; ++i) {
            if (g_game->board->cells[i] == CellLegal) {
                marks[count++] = i;
            }
        }
        if (count > 0) {
            const int square = marks[random.Between(0, count - 1)];
            hl::Click(window, SquareCentreX(square % 8), SquareCentreY(square / 8));
        }
        // The next move once the reply to this one is in.
        hl::After(layout::kReplyDelay + 10, play);
    };
    hl::At(150, play);

    EXPECT_EQ(WinMain(hl::Instance(), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
    g_game = nullptr;  // deleted by WinMain
    judgePending();
    hl::SetPresentHook(nullptr);
    hl::SetMessageBoxAnswerer(nullptr);

    ASSERT_TRUE(haveBaseline);
    ASSERT_EQ(movedFrame, 0) << "frame " << movedFrame << " (at " << movedAt
                             << " ms) left objects behind: " << moved.memoryDCs << " memory DCs, "
                             << moved.windowDCs << " window DCs, " << moved.bitmaps << " bitmaps, "
                             << moved.brushes << " brushes, " << moved.fonts
                             << " fonts; before the game there were " << before.memoryDCs << ", "
                             << before.windowDCs << ", " << before.bitmaps << ", " << before.brushes
                             << ", " << before.fonts;
    EXPECT_GE(results, kGames);
    EXPECT_GE(gameFrames, kFrames);

    // After the game ends only the two disc bitmaps stay, as they should.
    const w32layer::GdiObjectCounts after = w32layer::LiveGdiObjects();
    EXPECT_EQ(after.memoryDCs, before.memoryDCs);
    EXPECT_EQ(after.windowDCs, before.windowDCs);
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.brushes, before.brushes);
    EXPECT_EQ(after.pens, before.pens);
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.resourceBitmaps, before.resourceBitmaps + 2);
}

}  // namespace
