// The thread's message queue. Retrieval order: posted messages, then WM_QUIT,
// then input, then WM_PAINT, then a timer that has fallen due.
#include "core/backend.h"
#include "core/waiting_calls.h"
#include "core/api_boundary.h"
#include "core/layer_state.h"
#include "core/memory_notice.h"
#include "core/painting.h"
#include "core/window_manager.h"
#include "core/timers.h"
#include "core/window_events.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace w32layer::core {
namespace {

// The window whose waiting input came first, or nullptr. Input for a window
// that is destroyed or stops taking input was dropped at that moment.
Window* OldestInput() {
    // Orders come from one counter shared by all windows, so comparing them across windows gives
    // the true arrival order: with fronts at 7 and 4, the window holding 4 is returned, whatever
    // the map's iteration order.
    Window* oldest = nullptr;
    for (auto& [hwnd, window] : State().windows) {
        const QueuedInput* first = window->FirstInput();
        if (first != nullptr && (oldest == nullptr || first->order < oldest->FirstInput()->order)) {
            oldest = window.get();
        }
    }
    return oldest;
}

// Fills msg from the first source that has something and returns true. Without remove, the posted,
// quit and input branches leave their source untouched, so the next call finds the same message
// again.
bool Retrieve(MSG& msg, bool remove) {
    auto& state = State();
    if (!state.posted.empty()) {
        msg = state.posted.front();
        if (remove) {
            state.posted.pop_front();
        }
        return true;
    }
    // Quit is a flag rather than a queue entry, so messages posted after PostQuitMessage are still
    // delivered before WM_QUIT.
    if (state.quitPending) {
        msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
        if (remove) {
            state.quitPending = false;
        }
        return true;
    }
    if (Window* window = OldestInput()) {
        QueuedInput* first = window->FirstInput();
        msg = first->msg;
        // A waiting mouse move sits in the window's own slot, not in the input queue. Setting its
        // order to 0 marks the slot as taken; popping the queue instead would lose an unrelated
        // key or button message.
        if (remove && first == &window->move) {
            first->order = 0;
        } else if (remove) {
            window->input.pop_front();
        }
        return true;
    }
    if (HWND hwnd = WindowNeedingPaint()) {
        // WM_PAINT stays until the update region has been validated.
        msg = MakeMessage(hwnd, WM_PAINT, 0, 0);
        return true;
    }
    return TakeDueTimer(GetTickCount(), msg, remove);
}

// Looks at the same sources as Retrieve but takes nothing, each under its own wake bit. A pending
// quit counts as a posted message, so a wait on QS_POSTMESSAGE also wakes for it.
bool MessageWaiting(DWORD wakeMask) {
    auto& state = State();
    if ((wakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) != 0 &&
        (!state.posted.empty() || state.quitPending)) {
        return true;
    }
    if ((wakeMask & QS_INPUT) != 0 && OldestInput() != nullptr) {
        return true;
    }
    if ((wakeMask & QS_PAINT) != 0 && WindowNeedingPaint() != nullptr) {
        return true;
    }
    return (wakeMask & QS_TIMER) != 0 && AnyTimerDue(GetTickCount());
}

}  // namespace
}  // namespace w32layer::core

using namespace w32layer::core;

// The window and message-range filters are not supported: every message qualifies.
BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        (void)hwnd;
        (void)filterMin;
        (void)filterMax;
        if (msg == nullptr) {
            return FALSE;
        }
        const auto* backend = w32layer::backend::Current();
        // Events are pumped before the queue is read, so whatever the window system has just
        // reported can be returned by this very call.
        if (backend != nullptr) {
            backend->pumpEvents();
#if !defined(__EMSCRIPTEN__)
            ShowMemoryNoticeIfShort();
#endif
        }
        if (Retrieve(*msg, (remove & PM_REMOVE) != 0)) {
            return TRUE;
        }
        // Reached only when nothing was retrieved. In a browser build this call may wait for the
        // page.
        if (backend != nullptr) {
            w32layer::backend::NoMessage(*backend);
        }
        return FALSE;
    });
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    return Guarded<BOOL>(-1, [&]() -> BOOL {
        // A wait can end without a message to retrieve, for instance when the window system only
        // sent something, so the loop peeks again after each wait instead of trusting the wake.
        while (PeekMessageW(msg, hwnd, filterMin, filterMax, PM_REMOVE) == FALSE) {
            if (MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT) ==
                WAIT_FAILED) {
                return -1;
            }
        }
        // WM_QUIT still fills msg, so the caller can read the exit code from wParam after the
        // FALSE that ends its loop.
        return msg->message != WM_QUIT ? TRUE : FALSE;
    });
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    // No WM_CHAR is made; the result is what Windows gives for key messages.
    if (msg == nullptr) {
        return FALSE;
    }
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        if (msg == nullptr) {
            return 0;
        }
        // Must come before the null window check: a timer with a callback may belong to no window,
        // and its callback still has to run. The callback gets the current tick count, not the
        // time stored in the message.
        if (msg->message == WM_TIMER && msg->lParam != 0) {
            auto callback = reinterpret_cast<TIMERPROC>(msg->lParam);
            CallProgram([&] { callback(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount()); });
            return 0;
        }
        if (msg->hwnd == nullptr) {
            return 0;
        }
        return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    });
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        // A null window is accepted and queues a thread message, which DispatchMessageW later
        // ignores. At kPostedLimit the new message is refused and those already queued stay.
        if ((hwnd != nullptr && LookUpWindow(hwnd) == nullptr) ||
            State().posted.size() >= kPostedLimit) {
            return FALSE;
        }
        State().posted.push_back(MakeMessage(hwnd, message, wParam, lParam));
        return TRUE;
    });
}

void WINAPI PostQuitMessage(int exitCode) {
    // A second call before WM_QUIT is retrieved only replaces the exit code; one WM_QUIT results.
    State().quitPending = true;
    State().quitCode = exitCode;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask) {
    return Guarded<DWORD>(WAIT_FAILED, [&]() -> DWORD {
        (void)handles;
        (void)waitAll;
        if (count != 0) {
            return WAIT_FAILED;  // no kernel objects in this layer
        }
        const auto* backend = w32layer::backend::Current();
        // Without a backend no event can arrive: a finite wait sleeps out its time, and an
        // infinite one fails rather than hang, which GetMessageW turns into -1.
        if (backend == nullptr) {
            if (milliseconds != INFINITE) {
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                return WAIT_TIMEOUT;
            }
            return WAIT_FAILED;
        }
        const DWORD start = backend->tickCount();
        for (;;) {
            // Read before pumping, so that a change during the pump is noticed. Such calls leave
            // nothing in the queue, and this counter is their only trace here.
            const std::uint64_t sent = State().sentByWindowSystem;
            backend->pumpEvents();
            const bool wasSent =
                (wakeMask & QS_SENDMESSAGE) != 0 && State().sentByWindowSystem != sent;
            if (wasSent || MessageWaiting(wakeMask)) {
                return WAIT_OBJECT_0;
            }
            const DWORD now = backend->tickCount();
            // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives
            // 32 ms.
            const DWORD elapsed = now - start;
            if (milliseconds != INFINITE && elapsed >= milliseconds) {
                return WAIT_TIMEOUT;
            }
            // Cannot underflow, as the timeout check above has already returned: 100 ms asked with
            // 30 elapsed leaves 70.
            DWORD wait = milliseconds == INFINITE ? INFINITE : milliseconds - elapsed;
            DWORD due = 0;
            if ((wakeMask & QS_TIMER) != 0 && NextTimerDue(due)) {
                // An overdue timer gives a negative distance. Cast directly, -5 would become a
                // wait of some 49 days, so it is raised to 0 first.
                auto untilDue =
                    static_cast<DWORD>(std::max<std::int32_t>(w32layer::TicksUntil(now, due), 0));
                // INFINITE is the largest DWORD, so the nearest timer also shortens an endless
                // wait.
                wait = std::min(wait, untilDue);
            }
            w32layer::backend::WaitForEvents(*backend, wait);
        }
    });
}
