// The headless test API itself: the script, the clock, the safety stop and Reset.
#include "layer_fixture.h"

namespace layer_test {
namespace {

// Drives the headless backend's virtual clock by hand and checks what it triggers. Scripted
// actions run when the clock reaches their time, whether Advance or a waiting call moves it. The
// same clock meets a time limit that ends a message loop, and can creep forward on empty peeks.
// The last test fills the backend with state and checks that Reset clears it, which the fixture
// relies on between tests.
TEST_F(LayerTest, ActionsRunInTimeOrderThenInTheOrderAdded) {
    std::vector<int> order;
    hl::At(30, [&] { order.push_back(3); });
    hl::At(10, [&] { order.push_back(1); });
    hl::At(30, [&] { order.push_back(4); });
    hl::At(20, [&] {
        order.push_back(2);
        hl::After(5, [&] { order.push_back(25); });  // added by an action
    });
    hl::Advance(29);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 25}));
    EXPECT_EQ(hl::PendingActions(), 2);
    // Reaching 30 exactly is enough to run the actions set for 30.
    hl::Advance(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 25, 3, 4}));
    EXPECT_EQ(hl::Now(), 30u);
}

TEST_F(LayerTest, ActionsAcrossTheWrapRunInOrder) {
    hl::SetTime(0xFFFFFFF0u);
    std::vector<DWORD> times;
    // From 0xFFFFFFF0 this is 21 ms ahead and the next action 10 ms, so a plain comparison of the
    // two times would order them wrongly.
    hl::At(0x00000005u, [&] { times.push_back(hl::Now()); });
    hl::At(0xFFFFFFFAu, [&] { times.push_back(hl::Now()); });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_EQ(times, (std::vector<DWORD>{0xFFFFFFFAu, 0x00000005u}));
}

TEST_F(LayerTest, SafetyStopClosesEveryWindow) {
    HWND hwnd = ShownWindow();
    hl::SetTimeLimit(5000);
    MSG msg{};
    int got = 0;
    // The count bounds the loop should the stop fail to deliver WM_QUIT.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0 && got++ < 100) {
        DispatchMessageW(&msg);
    }
    EXPECT_TRUE(hl::TimeLimitReached());
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(hl::Now(), 5000u);
}

TEST_F(LayerTest, IdlePeekAdvanceLetsAPollingLoopSeeTime) {
    hl::SetIdlePeekAdvance(1);
    MSG msg{};
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 100) {
        // Without the 1 ms added by an empty peek, the clock would stand still and this loop would
        // never end.
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    }
    EXPECT_EQ(GetTickCount() - start, 100u);
}

TEST_F(LayerTest, ResetForgetsEverything) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 1, 10, nullptr);
    PostQuitMessage(1);
    PostMessageW(nullptr, WM_APP, 0, 0);
    hl::At(100, [] { ADD_FAILURE() << "an action outlived Reset"; });
    MessageBoxW(hwnd, L"t", L"c", MB_OK);
    hl::Reset(500);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(hl::MainWindow(), nullptr);
    EXPECT_EQ(hl::Now(), 500u);
    EXPECT_EQ(hl::PendingActions(), 0);
    EXPECT_TRUE(hl::MessageBoxes().empty());
    EXPECT_EQ(hl::PresentCount(), 0);
    hl::Advance(1000);
    EXPECT_TRUE(Drain().empty());
    // The class is gone too: it can be registered afresh.
    RegisterClassFor(L"LayerTest", LoggingProc, 0);
}

}  // namespace
}  // namespace layer_test
