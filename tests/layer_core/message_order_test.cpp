// Which message PeekMessageW hands out first, and when WM_TIMER and WM_QUIT come.
#include "layer_fixture.h"

#include <algorithm>
#include <string>

namespace layer_test {
namespace {

// Fills the queue from several sources and checks the order, number and time stamps of what
// PeekMessageW returns. Posted messages and input are stored with the time they were made, while
// quit, paint and timer are conditions turned into a message on retrieval. That is why a long
// overdue timer gives one message and an unvalidated window keeps asking for paint. Most tests
// advance the clock by hand between queueing and peeking to tell these cases apart.
constexpr UINT kPosted = WM_APP + 1;

// The five sources in the order they must come out.
enum Source { kPost, kQuit, kInput, kPaint, kTimer, kSourceCount };
// Indexed by Source, so both lists must keep the same order.
constexpr UINT kMessageOf[kSourceCount] = {kPosted, WM_QUIT, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER};

class RetrievalOrder : public LayerTest, public ::testing::WithParamInterface<int> {};

// Every combination of waiting sources comes out as posted, quit, input, paint, timer,
// whatever order they were queued in.
TEST_P(RetrievalOrder, FollowsTheSourceRanks) {
    // Bit n stands for source n: mask 18 is 2 + 16, quit and timer, and expects WM_QUIT then
    // WM_TIMER.
    const int mask = GetParam();
    HWND hwnd = ShownWindow();
    // Queue them in the reverse of their rank, so an insertion-ordered queue would fail.
    if (mask & (1 << kTimer)) {
        SetTimer(hwnd, 5, 10, nullptr);
        // The timer has to be due before the drain, or it would give no message at all.
        hl::Advance(10);
    }
    if (mask & (1 << kPaint)) {
        // ShownWindow has already painted the window, so without this there is nothing to paint.
        // LoggingProc passes WM_PAINT to DefWindowProcW, which validates, so it comes once.
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (mask & (1 << kInput)) {
        hl::LButtonDownRaw(hwnd, MAKELPARAM(3, 4));
    }
    if (mask & (1 << kQuit)) {
        PostQuitMessage(0);
    }
    if (mask & (1 << kPost)) {
        PostMessageW(hwnd, kPosted, 0, 0);
    }
    std::vector<UINT> expected;
    for (int source = 0; source < kSourceCount; ++source) {
        if (mask & (1 << source)) {
            expected.push_back(kMessageOf[source]);
        }
    }
    EXPECT_EQ(Drain(), expected);
}

// The range runs from 1 to 31, leaving out the empty mask.
INSTANTIATE_TEST_SUITE_P(AllCombinations, RetrievalOrder, ::testing::Range(1, 1 << kSourceCount),
                         [](const auto& param_info) {
                             return "Mask" + std::to_string(param_info.param);
                         });

TEST_F(LayerTest, TimerWaitsWhileOtherMessagesKeepComing) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 1, 10, nullptr);
    // The timer has been due since 10, so only its low rank can hold it back.
    hl::Advance(50);
    std::vector<UINT> seen;
    MSG msg{};
    // Each posted message posts the next; the due timer must wait for the last.
    for (int i = 0; i < 5; ++i) {
        // Posted before each peek, so a message of higher rank is there every time the timer could
        // be chosen.
        PostMessageW(hwnd, kPosted, 0, 0);
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        seen.push_back(msg.message);
    }
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    seen.push_back(msg.message);
    EXPECT_EQ(seen, (std::vector<UINT>{kPosted, kPosted, kPosted, kPosted, kPosted, WM_TIMER}));
}

TEST_F(LayerTest, OverdueTimerGivesOneMessageMadeWhenRetrieved) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 1, 10, nullptr);
    hl::Advance(1000);  // a hundred intervals
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_TIMER});
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // The next interval counts from the retrieval.
    hl::Advance(9);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // The message was retrieved at 1000, so the next is due at 1010 and not at 1009.
    hl::Advance(1);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.time, hl::Now());
}

// Posted, quit, input, paint and timer messages are all stamped alike: the
// window, the parameters, the time they were made.
TEST_F(LayerTest, EveryKindOfMessageCarriesTheTimeItWasMade) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 9, 10, nullptr);
    // The clock is now at 25 and the timer is overdue. The posted message and the click keep this
    // time, while the quit is stamped 32, the paint 35 and the timer 38.
    hl::Advance(25);
    PostMessageW(hwnd, kPosted, 1, 2);
    PostQuitMessage(5);
    hl::LButtonDownRaw(hwnd, MAKELPARAM(3, 4));
    InvalidateRect(hwnd, nullptr, FALSE);
    const DWORD made = hl::Now();
    hl::Advance(7);  // retrieved later than made
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kPosted);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    EXPECT_EQ(msg.time, made);
    // The rest are made as they are retrieved.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(msg.time, hl::Now());
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(msg.lParam, MAKELPARAM(3, 4));
    EXPECT_EQ(msg.time, made);
    // Moving the clock between peeks shows that paint is stamped at its own retrieval and not
    // along with the quit.
    hl::Advance(3);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_EQ(msg.time, hl::Now());
    // The paint message was only peeked and not dispatched, so nothing has validated the window.
    // Without this line WM_PAINT would come again ahead of the timer.
    ValidateRect(hwnd, nullptr);
    hl::Advance(3);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_EQ(msg.time, hl::Now());
}

TEST_F(LayerTest, QuitCarriesItsCodeComesOnceAndNeverReachesAProcedure) {
    HWND hwnd = ShownWindow();
    PostQuitMessage(42);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_EQ(msg.hwnd, nullptr);
    TranslateMessage(&msg);
    // The message has no window, so dispatching it calls no procedure.
    DispatchMessageW(&msg);
    EXPECT_EQ(CountOf(WM_QUIT), 0);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(LayerTest, PeekWithoutRemoveLeavesTheMessage) {
    HWND hwnd = ShownWindow();
    PostMessageW(hwnd, kPosted, 1, 2);
    MSG msg{};
    // The same message must come out again below, and only then be gone.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kPosted);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(LayerTest, TranslateMessageReportsKeyMessagesOnly) {
    struct Case {
        UINT message;
        BOOL translated;
    };
    const Case cases[] = {{WM_KEYDOWN, TRUE},  {WM_KEYUP, TRUE},        {WM_SYSKEYDOWN, TRUE},
                          {WM_SYSKEYUP, TRUE}, {WM_LBUTTONDOWN, FALSE}, {WM_TIMER, FALSE}};
    for (const Case& c : cases) {
        MSG msg{};
        msg.message = c.message;
        // The message number is printed to tell which case failed.
        EXPECT_EQ(TranslateMessage(&msg), c.translated) << c.message;
    }
    // It makes no WM_CHAR.
    MSG msg{};
    // The loop ended with key messages translated, so a character message made by any of them
    // would be waiting here.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(LayerTest, PaintComesAgainUntilValidated) {
    // Static because a lambda used as a window procedure cannot capture.
    static int paints = 0;
    // Cleared here so that running the test again in one process starts from zero.
    paints = 0;
    RegisterClassFor(
        L"NoValidate",
        [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_PAINT) {
                ++paints;
                if (paints == 3) {
                    ValidateRect(hwnd, nullptr);
                }
                // Returning without DefWindowProcW leaves the window invalid, so the first two
                // paints are each followed by another.
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        },
        0);
    HWND hwnd = CreateWindowExW(0, L"NoValidate", L"", kGameStyle, 0, 0, 200, 200, nullptr, nullptr,
                                hl::Instance(), nullptr);
    // ShownWindow is not used because its UpdateWindow would send a WM_PAINT past the queue and
    // take one of the three.
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_PAINT, WM_PAINT, WM_PAINT}));
    EXPECT_FALSE(hl::NeedsPaint(hwnd));
}

TEST_F(LayerTest, MessagesForADestroyedWindowAreDropped) {
    HWND hwnd = ShownWindow();
    PostMessageW(hwnd, kPosted, 0, 0);
    hl::Click(hwnd, 5, 5);
    SetTimer(hwnd, 1, 10, nullptr);
    DestroyWindow(hwnd);
    // The timer would have been due after 10 ms had it outlived its window.
    hl::Advance(20);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_QUIT});  // posted by the procedure's WM_DESTROY
    // The stale handle is refused at once: posting gives FALSE and setting a timer gives 0.
    EXPECT_FALSE(PostMessageW(hwnd, kPosted, 0, 0));
    EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
}

}  // namespace
}  // namespace layer_test
