// SetTimer, KillTimer, timer callbacks, MsgWaitForMultipleObjects and the tick wrap.
#include "layer_fixture.h"

namespace layer_test {
namespace {

// One record per callback call. time is the tick count handed to the callback, clock the fake time
// read while it runs, so a test can check either.
struct Fired {
    HWND hwnd;
    UINT message;
    UINT_PTR id;
    DWORD time;
    DWORD clock;
};
// Global because a timer callback is a plain function pointer with no user data to carry a
// destination. SetUp empties it before each test.
std::vector<Fired> g_fired;

void CALLBACK RecordTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD time) {
    g_fired.push_back(Fired{hwnd, message, id, time, hl::Now()});
}
// Adds 1000 to the id so a record shows which callback ran: timer 0 is recorded as 1000 here and
// as 0 by RecordTimer.
void CALLBACK OtherTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD time) {
    g_fired.push_back(Fired{hwnd, message, id + 1000, time, hl::Now()});
}

// Runs the program side of a loop for ms of fake time: wait, then dispatch what came.
void RunFor(DWORD ms) {
    const DWORD end = hl::Now() + ms;
    for (;;) {
        MSG msg{};
        // The queue is emptied before the time check, so a timer due exactly at the end still
        // runs: RunFor(100) includes a 100 ms timer, RunFor(99) does not.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The signed difference holds across the tick wrap. From 0xFFFFFFCD, 99 ms end at 0x30,
        // and 0x30 minus 0xFFFFFFCD is again 99. It needs ms to stay below 2^31.
        auto left = static_cast<std::int32_t>(end - hl::Now());
        if (left <= 0) {
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    }
}

class TimerTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        g_fired.clear();
    }
};

TEST_F(TimerTest, CallbackRunsFromDispatchWithTheTickCount) {
    HWND hwnd = ShownWindow();
    // A start other than zero shows that the callback gets the tick count, 5000 + 100, and not the
    // time elapsed.
    hl::SetTime(5000);
    SetTimer(hwnd, 0, 100, RecordTimer);
    RunFor(100);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].hwnd, hwnd);
    EXPECT_EQ(g_fired[0].message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(g_fired[0].id, 0u);
    EXPECT_EQ(g_fired[0].time, 5100u);
    // With a callback, the window procedure never sees the WM_TIMER.
    EXPECT_EQ(CountOf(WM_TIMER), 0);
}

TEST_F(TimerTest, WithoutCallbackTheProcedureGetsTheTimer) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 9, 30, nullptr);
    RunFor(30);
    ASSERT_EQ(CountOf(WM_TIMER), 1);
    // WM_TIMER carries the timer id in wParam and the callback in lParam, which is zero when none
    // was given.
    EXPECT_EQ(Log().back().wParam, 9u);
    EXPECT_EQ(Log().back().lParam, 0);
}

TEST_F(TimerTest, SameWindowAndIdReplaceTheTimerAndRestartIt) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 0, 100, RecordTimer);
    RunFor(60);
    SetTimer(hwnd, 0, 100, OtherTimer);  // at 60: now due at 160, with the other callback
    // Runs from 60 to 159, past the first timer's due time of 100. An empty record proves that the
    // old timer is gone and the count began anew.
    RunFor(99);
    EXPECT_TRUE(g_fired.empty());
    RunFor(1);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].id, 1000u);
    EXPECT_EQ(g_fired[0].clock, 160u);
}

TEST_F(TimerTest, OtherIdsAndWindowsAreSeparateTimers) {
    HWND first = ShownWindow();
    HWND second = ShownWindow();
    SetTimer(first, 1, 50, RecordTimer);
    SetTimer(first, 2, 50, RecordTimer);
    SetTimer(second, 1, 50, RecordTimer);
    RunFor(50);
    ASSERT_EQ(g_fired.size(), 3u);
    // All three fall due on the same tick; the expected order is the order in which they were set.
    EXPECT_EQ(g_fired[0].hwnd, first);
    EXPECT_EQ(g_fired[0].id, 1u);
    EXPECT_EQ(g_fired[1].id, 2u);
    EXPECT_EQ(g_fired[2].hwnd, second);
}

TEST_F(TimerTest, ShortIntervalsBecomeTenMilliseconds) {
    struct Case {
        UINT asked;
        DWORD firesAt;
    };
    // Intervals below 10 are raised to 10, while 10 and above stay as asked: 9 fires at 10, 11 at
    // 11.
    const Case cases[] = {{0, 10}, {1, 10}, {9, 10}, {10, 10}, {11, 11}, {250, 250}};
    for (const Case& c : cases) {
        // Each case needs the clock at zero, since clock is compared with firesAt directly. The
        // class is registered again after the reset, before a window is made from it.
        hl::Reset();
        g_fired.clear();
        RegisterClassFor(L"LayerTest", LoggingProc, 0);
        HWND hwnd = ShownWindow();
        SetTimer(hwnd, 3, c.asked, RecordTimer);
        RunFor(c.firesAt - 1);
        EXPECT_TRUE(g_fired.empty()) << c.asked;
        RunFor(1);
        ASSERT_EQ(g_fired.size(), 1u) << c.asked;
        EXPECT_EQ(g_fired[0].clock, c.firesAt) << c.asked;
    }
}

TEST_F(TimerTest, KillTimerRemovesEvenAnOverdueTimer) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 0, 10, RecordTimer);
    // Moves the clock without running the loop, so the timer is 490 ms overdue but not yet
    // dispatched when it is killed.
    hl::Advance(500);
    EXPECT_TRUE(KillTimer(hwnd, 0));
    RunFor(1000);
    EXPECT_TRUE(g_fired.empty());
    EXPECT_FALSE(KillTimer(hwnd, 0));
}

TEST_F(TimerTest, KillTimerFromItsOwnCallbackMakesItOneShot) {
    static int shots = 0;
    // The counter is static so that the lambda needs no capture and still converts to a plain
    // callback pointer. It is zeroed here because a static outlives one run of the test.
    shots = 0;
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 0, 100, [](HWND h, UINT, UINT_PTR id, DWORD) {
        ++shots;
        KillTimer(h, id);
    });
    // Long enough for ten shots at 100 ms, had the first one not killed the timer.
    RunFor(1000);
    EXPECT_EQ(shots, 1);
}

TEST_F(TimerTest, ThreadTimersGetTheirOwnIds) {
    // Without a window the id passed in is not used to name a new timer; the returned id is the
    // only handle to it, for KillTimer and in the callback.
    UINT_PTR a = SetTimer(nullptr, 0, 20, RecordTimer);
    UINT_PTR b = SetTimer(nullptr, 0, 20, RecordTimer);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(KillTimer(nullptr, a));
    RunFor(20);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].id, b);
}

// Timers and waits that straddle the 32-bit wrap of the tick count.
TEST_F(TimerTest, TimersFireAcrossTheWrap) {
    struct Case {
        DWORD start;
        UINT interval;
    };
    // The due times wrap to 0x31, 9 and 0x100, so each is numerically smaller than its start. A
    // plain comparison of now with the due time would fire too early.
    const Case cases[] = {{0xFFFFFFFFu - 50, 100}, {0xFFFFFFFFu, 10}, {0xFFFFFF00u, 0x200}};
    for (const Case& c : cases) {
        g_fired.clear();
        HWND hwnd = ShownWindow();
        hl::SetTime(c.start);
        SetTimer(hwnd, 1, c.interval, RecordTimer);
        RunFor(c.interval - 1);
        EXPECT_TRUE(g_fired.empty()) << c.start;
        RunFor(1);
        ASSERT_EQ(g_fired.size(), 1u) << c.start;
        EXPECT_EQ(g_fired[0].time, c.start + c.interval) << c.start;
        // The timer is periodic, so it is killed here, and Drain takes what the destroyed window
        // left in the queue before the next case starts.
        KillTimer(hwnd, 1);
        DestroyWindow(hwnd);
        Drain();
    }
}

TEST_F(TimerTest, GetTickCountWrapsToZero) {
    hl::SetTime(0xFFFFFFFEu);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFEu);
    // Three steps from 0xFFFFFFFE: 0xFFFFFFFF, 0, 1.
    hl::Advance(3);
    EXPECT_EQ(GetTickCount(), 1u);
}

// MsgWaitForMultipleObjects: how long it waits and what it returns.
struct WaitCase {
    const char* name;
    DWORD timeout;
    int timerAfter;  // -1: none
    int inputAfter;  // -1: none; a scripted click
    DWORD expectedResult;
    // Fake milliseconds spent in the wait, not an end time, so one value serves both start times.
    DWORD expectedWaited;
};

class MsgWait : public TimerTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(MsgWait, WakesAtTheFirstEvent) {
    const WaitCase& c = GetParam();
    // From 0xFFFFFFF0 the count wraps after 16 ms, so the waits of 20 ms and more in the table
    // cross it.
    for (DWORD start : {1000u, 0xFFFFFFF0u}) {  // also across the wrap
        hl::Reset();
        RegisterClassFor(L"LayerTest", LoggingProc, 0);
        HWND hwnd = ShownWindow();
        hl::SetTime(start);
        if (c.timerAfter >= 0) {
            // No callback is needed: the wait must end when the timer falls due, before anything
            // is dispatched.
            SetTimer(hwnd, 1, static_cast<UINT>(c.timerAfter), nullptr);
        }
        if (c.inputAfter >= 0) {
            hl::After(static_cast<DWORD>(c.inputAfter), [hwnd] { hl::Click(hwnd, 1, 1); });
        }
        DWORD result = MsgWaitForMultipleObjects(0, nullptr, FALSE, c.timeout, QS_ALLINPUT);
        EXPECT_EQ(result, c.expectedResult) << start;
        EXPECT_EQ(hl::Now() - start, c.expectedWaited) << start;
    }
}

// The earliest of timeout, timer and input decides. With a timer at 60 and a click at 20 the wait
// ends after 20 ms; with a timer at 300 the timeout of 100 comes first. The name becomes the
// test's suffix, so it must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsgWait,
    ::testing::Values(WaitCase{"NothingTimesOut", 100, -1, -1, WAIT_TIMEOUT, 100},
                      WaitCase{"ZeroTimeout", 0, -1, -1, WAIT_TIMEOUT, 0},
                      WaitCase{"InputWaitingAlready", 100, -1, 0, WAIT_OBJECT_0, 0},
                      WaitCase{"InputArrives", 100, -1, 40, WAIT_OBJECT_0, 40},
                      WaitCase{"InputAfterTimeout", 100, -1, 150, WAIT_TIMEOUT, 100},
                      WaitCase{"TimerFallsDue", 100, 30, -1, WAIT_OBJECT_0, 30},
                      WaitCase{"TimerAfterTimeout", 100, 300, -1, WAIT_TIMEOUT, 100},
                      WaitCase{"InputBeforeTimer", 100, 60, 20, WAIT_OBJECT_0, 20},
                      WaitCase{"InfiniteUntilTimer", INFINITE, 70, -1, WAIT_OBJECT_0, 70}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TimerTest, MsgWaitWakesForAPostedMessage) {
    HWND hwnd = ShownWindow();
    hl::After(25, [hwnd] { PostMessageW(hwnd, WM_APP, 0, 0); });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT), WAIT_OBJECT_0);
    // Compared with 25 directly, which relies on the fixture starting the clock at zero.
    EXPECT_EQ(hl::Now(), 25u);
}

}  // namespace
}  // namespace layer_test
