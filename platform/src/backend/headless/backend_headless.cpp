// Driver: headless. No display: a fake clock that jumps to the next event
// when the program waits, scripted actions, scripted message-box answers and
// a record of every present, driven through win32_layer/headless.h (api.cpp).
// Supports: everything the window core asks of a backend.
// Limits: a picture nobody can see; a screen of one fixed size.
// Depends on: the standard library alone.
#include "core/backend.h"
#include "backend/headless/state.h"
#include "core/api_boundary.h"
#include "core/window_events.h"
#include "shared/wrapping_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace w32layer::headless {
namespace {

constexpr DWORD kAbortGrace = 10 * 1000;
constexpr std::uint64_t kSpinLimit = 20'000'000;

// The index of the earliest action (by time on the wrapping clock, then order), or -1.
int EarliestAction() {
    const auto& actions = Headless().actions;
    const DWORD now = Headless().clock;
    int best = -1;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const ScriptedAction& a = actions[i];
        const ScriptedAction& b = actions[static_cast<std::size_t>(best)];
        std::int32_t ua = TicksUntil(now, a.time);
        std::int32_t ub = TicksUntil(now, b.time);
        if (ua < ub || (ua == ub && a.order < b.order)) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

void CheckTimeLimit() {
    HeadlessState& state = Headless();
    DWORD elapsed = state.clock - state.limitFrom;
    if (elapsed >= state.limit && !state.limitPosted) {
        state.limitPosted = true;
        std::fprintf(stderr, "headless: %u ms of fake time have passed; closing every window\n",
                     static_cast<unsigned>(elapsed));
        for (HWND hwnd : core::LiveWindows()) {
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    }
    if (state.limitPosted && elapsed >= state.limit + kAbortGrace) {
        std::fprintf(stderr,
                     "headless: the program still runs %u ms after its windows were told to "
                     "close; giving up\n",
                     static_cast<unsigned>(kAbortGrace));
        std::abort();
    }
}

bool Start() {
    return true;
}
void Stop() {}
bool CreateWindowFor(HWND hwnd, const backend::WindowParams& params) {
    // A box takes its owner's scale, as the real backends give it.
    double scale = Headless().scale;
    if (params.owner != nullptr) {
        if (const PixelBuffer* owner = WindowPixels(params.owner)) {
            scale = owner->scale.factor;
        }
    }
    core::SetWindowScale(hwnd, scale);
    return true;
}
void DestroyWindowFor(HWND) {}
void ShowWindowFor(HWND, bool, bool) {}

void PresentFor(HWND hwnd, const PixelBuffer& pixels, bool minimized) {
    HeadlessState& state = Headless();
    ++state.presents;
    Frame& frame = state.lastFrame;
    if (pixels.kept != nullptr && !state.presentHook) {
        // A scaled window's client pixels that nothing read are not made for
        // the record either: LastFrame makes them when asked.
        frame.hwnd = hwnd;
        frame.time = state.clock;
        frame.minimized = minimized;
        frame.width = pixels.width;
        frame.height = pixels.height;
        std::vector<std::uint32_t>().swap(frame.pixels);
        state.frameKept = true;
        return;
    }
    if (pixels.kept != nullptr) {
        WindowClientPixels(hwnd);  // the hook reads them
    }
    state.frameKept = false;
    // The record already holds this window's last picture when the same
    // window presents again: only what changed since is copied, and nothing
    // for an unchanged picture, as on a display.
    const bool same = frame.hwnd == hwnd && frame.width == pixels.width &&
                      frame.height == pixels.height && frame.pixels.size() == pixels.pixels.size();
    frame.hwnd = hwnd;
    frame.time = state.clock;
    frame.minimized = minimized;
    frame.width = pixels.width;
    frame.height = pixels.height;
    if (!same || pixels.damage.Everywhere()) {
        if (frame.pixels.capacity() > 2 * pixels.pixels.size()) {
            std::vector<std::uint32_t>().swap(frame.pixels);  // not a larger size's memory
        }
        frame.pixels = pixels.pixels;
    } else {
        for (const RECT& rect : pixels.damage.Rects()) {
            for (LONG y = rect.top; y < rect.bottom; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * pixels.width + rect.left;
                std::copy_n(pixels.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                            rect.right - rect.left,
                            frame.pixels.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
    }
    if (state.presentHook) {
        PresentHook hook = state.presentHook;  // the hook may replace itself
        core::CallProgram([&] { hook(frame); });
    }
}

void PumpEvents() {
    RunDueActions();
    CheckTimeLimit();
}

void NoMessage() {
    HeadlessState& state = Headless();
    if (state.idlePeekAdvance > 0) {
        state.clock += state.idlePeekAdvance;
        return;
    }
    if (state.clock != state.lastEmptyPeekTime) {
        state.lastEmptyPeekTime = state.clock;
        state.emptyPeeksAtSameTime = 0;
    }
    if (++state.emptyPeeksAtSameTime > kSpinLimit) {
        std::fprintf(stderr,
                     "headless: the program polls PeekMessageW without ever waiting, so the "
                     "fake clock never moves; wait with MsgWaitForMultipleObjects or call "
                     "SetIdlePeekAdvance\n");
        std::abort();
    }
}

void WaitForEvents(DWORD ms) {
    HeadlessState& state = Headless();
    // The clock goes straight to the first thing that can happen.
    std::int64_t step = ms == INFINITE ? std::numeric_limits<std::int64_t>::max() : ms;
    int next = EarliestAction();
    if (next >= 0) {
        step = std::min<std::int64_t>(
            step,
            std::max(TicksUntil(state.clock, state.actions[static_cast<std::size_t>(next)].time),
                     0));
    }
    DWORD stopAt = state.limitFrom + state.limit + (state.limitPosted ? kAbortGrace : 0);
    step = std::min<std::int64_t>(step, std::max<std::int32_t>(TicksUntil(state.clock, stopAt), 0));
    state.clock += static_cast<DWORD>(step);
}

DWORD TickCount() {
    return Headless().clock;
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    HeadlessState& state = Headless();
    MessageBoxRecord record;
    record.owner = owner;
    record.text = text;
    record.caption = caption;
    record.type = type;
    record.openedAt = state.clock;
    state.boxes.push_back(record);
    const std::size_t index = state.boxes.size() - 1;
    MessageBoxAnswer answer;
    if (state.answerer) {
        MessageBoxAnswerer answerer = state.answerer;
        answer = core::CallProgram([&] { return answerer(state.boxes[index]); });
    }
    const DWORD closeAt = state.clock + answer.openFor;
    core::RunModalLoop([&] { return TicksUntil(Headless().clock, closeAt) <= 0; },
                       [&] {
                           return static_cast<DWORD>(
                               std::max<std::int32_t>(TicksUntil(Headless().clock, closeAt), 0));
                       });
    if (index < Headless().boxes.size()) {  // unless a Reset came meanwhile
        MessageBoxRecord& done = Headless().boxes[index];
        done.open = false;
        done.closedAt = Headless().clock;
        done.dismissedBy = answer.how;
        done.result = IDOK;  // a box with OK alone gives IDOK however it is dismissed
    }
    return IDOK;
}

SIZE DisplaySize(HWND) {
    return SIZE{kScreenWidth, kScreenHeight};
}

}  // namespace

HeadlessState& Headless() {
    static HeadlessState state;
    return state;
}

void RunDueActions() {
    for (;;) {
        HeadlessState& state = Headless();
        int next = EarliestAction();
        if (next < 0 ||
            TicksUntil(state.clock, state.actions[static_cast<std::size_t>(next)].time) > 0) {
            return;
        }
        // Taken out before it runs: it may add actions, or run a box loop that runs more.
        ScriptedAction action = std::move(state.actions[static_cast<std::size_t>(next)]);
        state.actions.erase(state.actions.begin() + next);
        core::CallProgram([&] { action.run(); });  // the test's own code
    }
}

}  // namespace w32layer::headless

namespace w32layer::backend {

const Backend& HeadlessBackend() {
    using namespace w32layer::headless;
    static const Backend backend{
        .name = "headless",
        .start = Start,
        .stop = Stop,
        .createWindow = CreateWindowFor,
        .destroyWindow = DestroyWindowFor,
        .showWindow = ShowWindowFor,
        .present = PresentFor,
        .clientPixels = nullptr,  // the core keeps the pixels
        .pumpEvents = PumpEvents,
        .noMessage = NoMessage,
        .waitForEvents = WaitForEvents,
        .tickCount = TickCount,
        .messageBox = ShowMessageBox,
        .displaySize = DisplaySize,
    };
    return backend;
}

}  // namespace w32layer::backend
