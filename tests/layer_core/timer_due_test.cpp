// A timer is there to be read on the very tick it falls due, never a tick
// before, period after period; and a wait wakes on that tick. The clock is
// moved by hand and the queue read without waiting, so a timer that is late
// fails here rather than leaving a wait with nothing to wake it.
#include "layer_fixture.h"

namespace layer_test {
namespace {

struct DueCase {
    const char* name;
    DWORD start;
    UINT asked;
    DWORD interval;  // what the layer makes of `asked`
};

const DueCase kCases[] = {
    {"TenthOfASecond", 5000, 100, 100},     {"Shortest", 0, 10, 10},
    {"ShorterThanTheShortest", 70, 1, 10},  {"DueOnTheWrap", 0xFFFFFF9Cu, 100, 100},
    {"AcrossTheWrap", 0xFFFFFFF0u, 40, 40},
};

void PrintTo(const DueCase& c, std::ostream* out) {
    *out << c.name;
}

class TimerDue : public LayerTest, public ::testing::WithParamInterface<DueCase> {
  protected:
    // Reads the queue dry without waiting: how many WM_TIMER it held.
    static int TimersWaiting(HWND hwnd, UINT_PTR id) {
        int timers = 0;
        MSG msg{};
        for (int read = 0; read < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++read) {
            if (msg.message == WM_TIMER) {
                EXPECT_EQ(msg.hwnd, hwnd);
                EXPECT_EQ(msg.wParam, id);
                ++timers;
            } else {
                DispatchMessageW(&msg);
            }
        }
        return timers;
    }
};

TEST_P(TimerDue, IsReadOnTheTickItFallsDue) {
    const DueCase& c = GetParam();
    HWND hwnd = ShownWindow();
    ASSERT_EQ(TimersWaiting(hwnd, 4), 0);
    hl::SetTime(c.start);
    ASSERT_EQ(SetTimer(hwnd, 4, c.asked, nullptr), 4u);
    DWORD due = c.start;
    for (int period = 1; period <= 3; ++period) {
        due += c.interval;
        SCOPED_TRACE("period " + std::to_string(period) + ", due at " + std::to_string(due));
        hl::Advance(c.interval - 1);
        ASSERT_EQ(TimersWaiting(hwnd, 4), 0) << "a tick early, at " << hl::Now();
        hl::Advance(1);
        ASSERT_EQ(TimersWaiting(hwnd, 4), 1) << "on the tick, at " << hl::Now();
    }
    // A wait wakes on the due tick, with the timer to read.
    due += c.interval;
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10 * c.interval, QS_ALLINPUT),
              WAIT_OBJECT_0);
    EXPECT_EQ(hl::Now(), due);
    EXPECT_EQ(TimersWaiting(hwnd, 4), 1);
    KillTimer(hwnd, 4);
}

INSTANTIATE_TEST_SUITE_P(Timers, TimerDue, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace layer_test
