// SetTimer and KillTimer. WM_TIMER is made only when the queue is otherwise
// empty, at that moment, so a slow program never finds a pile of them.
#include "core/api_boundary.h"
#include "core/timers.h"
#include "core/window_events.h"

#include <algorithm>

namespace w32layer::core {
namespace {

// SetTimer clamps a request into this range: an elapse of 0 becomes 10, and 0xFFFFFFFF becomes
// 0x7FFFFFFF.
constexpr UINT kMinimumInterval = 10;          // USER_TIMER_MINIMUM
constexpr UINT kMaximumInterval = 0x7FFFFFFF;  // USER_TIMER_MAXIMUM

// Window and identifier together name a timer. SetTimer looks here before it adds one, so at most
// one entry matches.
Timer* FindTimer(HWND hwnd, UINT_PTR id) {
    for (Timer& timer : State().timers) {
        if (timer.hwnd == hwnd && timer.id == id) {
            return &timer;
        }
    }
    return nullptr;
}

// Skips timers whose time is still to come and keeps the one longest overdue. With now at 1000 and
// timers due at 980, 990 and 1010, the one due at 980 wins. Equal due times go to the lower order,
// the timer set first.
const Timer* EarliestDue(DWORD now) {
    const Timer* earliest = nullptr;
    for (const Timer& timer : State().timers) {
        if (TicksUntil(now, timer.due) > 0) {
            continue;
        }
        if (earliest == nullptr || TicksUntil(timer.due, earliest->due) > 0 ||
            (timer.due == earliest->due && timer.order < earliest->order)) {
            earliest = &timer;
        }
    }
    return earliest;
}

}  // namespace

// Writes due only when there is a timer; the time may lie in the past.
bool NextTimerDue(DWORD& due) {
    const auto& timers = State().timers;
    if (timers.empty()) {
        return false;
    }
    due = timers.front().due;
    for (const Timer& timer : timers) {
        if (TicksUntil(timer.due, due) > 0) {
            due = timer.due;
        }
    }
    return true;
}

bool AnyTimerDue(DWORD now) {
    return EarliestDue(now) != nullptr;
}

bool TakeDueTimer(DWORD now, MSG& msg, bool remove) {
    const Timer* due = EarliestDue(now);
    if (due == nullptr) {
        return false;
    }
    msg = MakeMessage(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->callback));
    if (remove) {
        // EarliestDue gives a const pointer, so the entry is found again by its key to be changed.
        Timer* timer = FindTimer(due->hwnd, due->id);
        // Counting from now drops missed intervals: a 100 ms timer due at 1000 but taken at 1350
        // is next due at 1450. Without remove the due time stays, and the next call makes the same
        // message again.
        timer->due = now + timer->interval;
    }
    return true;
}

}  // namespace w32layer::core

using namespace w32layer::core;

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC callback) {
    return Guarded<UINT_PTR>(0, [&]() -> UINT_PTR {
        if (hwnd != nullptr && LookUpWindow(hwnd) == nullptr) {
            return 0;
        }
        auto& state = State();
        if (hwnd == nullptr && FindTimer(nullptr, id) == nullptr) {
            // A thread timer gets a fresh identifier unless it names one that exists.
            do {
                // Skips 0, which the counter reaches when it wraps and which SetTimer returns for
                // failure, and identifiers still in use.
                id = ++state.nextThreadTimerId;
            } while (id == 0 || FindTimer(nullptr, id) != nullptr);
        }
        UINT interval = std::clamp(elapse, kMinimumInterval, kMaximumInterval);
        DWORD now = GetTickCount();
        Timer* timer = FindTimer(hwnd, id);
        if (timer == nullptr) {
            state.timers.push_back(Timer{hwnd, id, interval, callback, now + interval, 0});
            timer = &state.timers.back();
        }
        // The same window and identifier replace the timer and start its interval again.
        timer->interval = interval;
        timer->callback = callback;
        timer->due = now + interval;
        // A timer set again also gets a new order, so it falls behind others with the same due
        // time.
        timer->order = ++state.timerOrder;
        if (hwnd == nullptr) {
            return id;
        }
        return id != 0 ? id : 1;
    });
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = State().timers;
    auto count = std::erase_if(
        timers, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
    return count > 0 ? TRUE : FALSE;
}
