// The game's frames give back every DC and bitmap they make, and its games
// leave no brush or font behind: the layer's live-object counts stay flat
// over a thousand played games and a hundred thousand presented frames.
#include <gtest/gtest.h>
#include <win32_layer/gdi_stats.h>
#include <win32_layer/headless.h>

#include <cstdint>
#include <functional>

#include "app/game_window.h"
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
    int moved = 0;  // frames whose counts differ from the first
    bool haveBaseline = false;
    w32layer::GdiObjectCounts baseline;
    w32layer::GdiObjectCounts firstMoved;
    // A frame that opens a box is shown while it still holds its DCs, so the
    // counts taken at a present are judged only once no box followed it.
    bool pending = false;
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
        } else if (!(pendingCounts == baseline) && moved++ == 0) {
            firstMoved = pendingCounts;
        }
    };
    hl::SetPresentHook([&](const hl::Frame& frame) {
        if (frame.width > 2 && frame.height > 2 && !soak::FrameReader::IsGameFrame(frame)) {
            return;  // the system's painting before the first frame
        }
        ++gameFrames;
        judgePending();
        pending = true;
        pendingAt = hl::Now();
        pendingCounts = w32layer::LiveGdiObjects();
    });
    hl::SetMessageBoxAnswerer([&](const hl::MessageBoxRecord& box) {
        if (box.text != L"Since you have no more moves, AI goes again.") {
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
        if (results >= kGames) {
            // The games are done: let the idle game draw the rest of the frames.
            const int missing = kFrames - gameFrames;
            hl::After(missing > 0 ? static_cast<DWORD>(missing) * 100 + 50 : 0,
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
            hl::Click(window, 50 + 50 * (square % 8), 50 + 50 * (square / 8));
        }
        hl::After(110, play);
    };
    hl::At(150, play);

    EXPECT_EQ(WinMain(hl::Instance(), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
    judgePending();
    hl::SetPresentHook(nullptr);
    hl::SetMessageBoxAnswerer(nullptr);

    EXPECT_GE(results, kGames);
    EXPECT_GE(gameFrames, kFrames);
    ASSERT_TRUE(haveBaseline);
    EXPECT_EQ(moved, 0) << "first change: " << firstMoved.memoryDCs << " memory DCs, "
                        << firstMoved.windowDCs << " window DCs, " << firstMoved.bitmaps
                        << " bitmaps, " << firstMoved.brushes << " brushes, " << firstMoved.fonts
                        << " fonts";
    // At each present only what the game owns is alive: its font and two
    // brushes; the frame's DCs and back buffer are gone already.
    EXPECT_EQ(baseline.memoryDCs, before.memoryDCs);
    EXPECT_EQ(baseline.bitmaps, before.bitmaps);
    EXPECT_EQ(baseline.pens, before.pens);
    EXPECT_EQ(baseline.brushes, before.brushes + 2);
    EXPECT_EQ(baseline.fonts, before.fonts + 1);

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
