// The test API of the headless backend (win32_layer/headless.h).
#include "core/backend.h"
#include "backend/headless/state.h"
#include "core/api_boundary.h"
#include "core/program_instance.h"
#include "core/window_events.h"
#include "shared/wrapping_clock.h"

#include <algorithm>

namespace w32layer::headless {
namespace {

// The result of the lookup is dropped here, so the getters built on this cannot tell an unknown
// window from a real one with the same values. IsWindowAlive answers that question.
core::WindowFacts FactsOf(HWND hwnd) {
    core::WindowFacts facts;
    core::GetWindowFacts(hwnd, facts);
    return facts;
}

}  // namespace

// Replacing the whole state drops scripted actions, the answerer, the present hook and the
// recorded boxes. The three times must be set after that assignment, which would otherwise
// overwrite them.
void Reset(DWORD startTime) {
    backend::RequestHeadless();
    backend::Current();
    core::ResetState();
    Headless() = HeadlessState{};
    Headless().clock = startTime;
    Headless().limitFrom = startTime;
    Headless().lastEmptyPeekTime = startTime;
}

HINSTANCE Instance() {
    return core::ProgramInstance();
}

DWORD Now() {
    return Headless().clock;
}

// Unlike Advance, this jumps without running scripted actions, and it moves limitFrom along with
// the clock.
void SetTime(DWORD time) {
    Headless().clock = time;
    Headless().limitFrom = time;
}

// Walks the clock to the target in steps, so that an action sees its own time on the clock and not
// the final one. From 100 with ms 50 and actions at 120 and 130, the steps are 20, 10 and 20.
// Advance(0) still runs what is due now.
void Advance(DWORD ms) {
    const DWORD target = Headless().clock + ms;
    for (;;) {
        HeadlessState& state = Headless();
        // Step to the next action on the way, run what is due, and go on.
        DWORD step = target - state.clock;
        for (const ScriptedAction& action : state.actions) {
            // A negative distance means the action's time has passed, so it must not shape the
            // step. Zero is allowed and gives a step of 0, so the loop relies on RunDueActions to
            // take that action off the list.
            std::int32_t until = TicksUntil(state.clock, action.time);
            if (until >= 0 && static_cast<DWORD>(until) < step) {
                step = static_cast<DWORD>(until);
            }
        }
        state.clock += step;
        RunDueActions();
        // The clock is read afresh because an action may itself have changed it.
        if (Headless().clock == target) {
            return;
        }
    }
}

void SetIdlePeekAdvance(DWORD ms) {
    Headless().idlePeekAdvance = ms;
}

// The time is absolute, and nothing runs here even if it has already passed. The rising order
// number tells apart actions set for the same tick.
void At(DWORD time, std::function<void()> action) {
    HeadlessState& state = Headless();
    state.actions.push_back(ScriptedAction{time, ++state.actionOrder, std::move(action)});
}

void After(DWORD delay, std::function<void()> action) {
    At(Headless().clock + delay, std::move(action));
}

int PendingActions() {
    return static_cast<int>(Headless().actions.size());
}

HWND MainWindow() {
    auto live = core::LiveWindows();
    return live.empty() ? nullptr : live.front();
}

// Input comes as from the window system, which is part of the layer: when
// memory runs short it is lost, as a real one would lose it.
void Click(HWND hwnd, int x, int y) {
    core::Guarded([&] {
        core::QueueInput(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, core::MouseLParam(x, y));
        // The button is no longer held once it comes up, hence 0 in place of MK_LBUTTON.
        core::QueueInput(hwnd, WM_LBUTTONUP, 0, core::MouseLParam(x, y));
    });
}

void SetScale(double factor) {
    Headless().scale = factor;
}

void ClickDevice(HWND hwnd, int deviceX, int deviceY) {
    const PixelBuffer* pixels = WindowPixels(hwnd);
    if (pixels == nullptr) {
        return;
    }
    Click(hwnd, pixels->scale.ToClient(deviceX), pixels->scale.ToClient(deviceY));
}

// The lParam goes through unpacked and no button-up follows, so a test can send any coordinates or
// a press alone.
void LButtonDownRaw(HWND hwnd, LPARAM lParam, WPARAM wParam) {
    core::Guarded([&] { core::QueueInput(hwnd, WM_LBUTTONDOWN, wParam, lParam); });
}

void KeyDown(HWND hwnd, WPARAM virtualKey, bool repeat) {
    core::Guarded([&] {
        core::QueueInput(hwnd, WM_KEYDOWN, virtualKey, core::KeyLParam(virtualKey, repeat, false));
    });
}

void KeyUp(HWND hwnd, WPARAM virtualKey) {
    core::Guarded([&] {
        // Repeat is true because a key coming up was down before, and Win32 sets the
        // previous-state bit on every WM_KEYUP.
        core::QueueInput(hwnd, WM_KEYUP, virtualKey, core::KeyLParam(virtualKey, true, true));
    });
}

void PressKey(HWND hwnd, WPARAM virtualKey) {
    KeyDown(hwnd, virtualKey, false);
    KeyUp(hwnd, virtualKey);
}

void Resize(HWND hwnd, int clientWidth, int clientHeight) {
    core::Guarded([&] { core::ClientResized(hwnd, clientWidth, clientHeight); });
}

void Minimize(HWND hwnd) {
    core::Guarded([&] { core::WindowMinimized(hwnd, true); });
}

void Restore(HWND hwnd) {
    core::Guarded([&] { core::WindowMinimized(hwnd, false); });
}

// Only queues the request, which a window procedure may decline; DestroyFromOutside reports the
// destruction itself.
void Close(HWND hwnd) {
    core::Guarded([&] { core::QueueInput(hwnd, WM_CLOSE, 0, 0); });
}

void DestroyFromOutside(HWND hwnd) {
    core::Guarded([&] { core::WindowDestroyedOutside(hwnd); });
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    Headless().answerer = std::move(answerer);
}

const std::vector<MessageBoxRecord>& MessageBoxes() {
    return Headless().boxes;
}

void SetPresentHook(PresentHook hook) {
    Headless().presentHook = std::move(hook);
}

int PresentCount() {
    return Headless().presents;
}

// The pixels are copied only on demand: frameKept marks a frame whose copy is still owed, and
// clearing it first makes later calls return the same copy.
const Frame& LastFrame() {
    HeadlessState& state = Headless();
    Frame& frame = state.lastFrame;
    if (state.frameKept) {
        state.frameKept = false;
        const PixelBuffer* pixels = WindowClientPixels(frame.hwnd);
        // If the window's buffer is gone or has another size, it no longer matches the recorded
        // frame, and frame.pixels stays as it was.
        if (pixels != nullptr && pixels->data != nullptr && pixels->width == frame.width &&
            pixels->height == frame.height) {
            frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
            for (int y = 0; y < frame.height; ++y) {
                std::copy_n(pixels->Row(y), frame.width,
                            frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width);
            }
        }
    }
    return frame;
}

// Reads the client buffer as it is now, whether or not it was presented. Without a buffer or
// window facts the result is a default Frame.
Frame CurrentPixels(HWND hwnd) {
    Frame frame;
    core::WindowFacts facts;
    const PixelBuffer* pixels = WindowClientPixels(hwnd);
    if (pixels == nullptr || !core::GetWindowFacts(hwnd, facts)) {
        return frame;
    }
    frame.hwnd = hwnd;
    frame.time = Headless().clock;
    frame.minimized = facts.minimized;
    frame.width = pixels->width;
    frame.height = pixels->height;
    frame.pixels.resize(static_cast<std::size_t>(pixels->width) * pixels->height);
    for (int y = 0; y < pixels->height; ++y) {
        std::copy_n(pixels->Row(y), pixels->width,
                    frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * pixels->width);
    }
    return frame;
}

Frame DevicePixels(HWND hwnd) {
    const PixelBuffer* pixels = WindowPixels(hwnd);
    // At unit scale client and device pixels coincide. A missing buffer also goes this way and
    // comes back as an empty frame.
    if (pixels == nullptr || pixels->scale.Unit()) {
        return CurrentPixels(hwnd);
    }
    Frame frame;
    core::WindowFacts facts;
    if (!core::GetWindowFacts(hwnd, facts)) {
        return frame;
    }
    frame.hwnd = hwnd;
    frame.time = Headless().clock;
    frame.minimized = facts.minimized;
    const PixelBuffer::Pixels device = pixels->Device();
    frame.width = device.width;
    frame.height = device.height;
    frame.pixels.clear();
    // With null data the loop never runs, leaving the size filled in but no pixels.
    for (int y = 0; device.data != nullptr && y < device.height; ++y) {
        frame.pixels.insert(frame.pixels.end(), device.Row(y), device.Row(y) + device.width);
    }
    return frame;
}

// A result of 0.0 means the window has no pixel buffer.
double WindowScale(HWND hwnd) {
    const PixelBuffer* pixels = WindowPixels(hwnd);
    return pixels != nullptr ? pixels->scale.factor : 0.0;
}

// Acts on one existing window through the core, whereas SetScale only stores a factor in the
// headless state.
void Rescale(HWND hwnd, double factor) {
    core::Guarded([&] { core::SetWindowScale(hwnd, factor); });
}

void SetTimeLimit(DWORD limitMs) {
    Headless().limit = limitMs;
}

bool TimeLimitReached() {
    return Headless().limitPosted;
}

bool IsWindowAlive(HWND hwnd) {
    core::WindowFacts facts;
    return core::GetWindowFacts(hwnd, facts);
}

bool IsMinimized(HWND hwnd) {
    return FactsOf(hwnd).minimized;
}

bool IsEnabled(HWND hwnd) {
    return FactsOf(hwnd).takesInput;
}

bool NeedsPaint(HWND hwnd) {
    return FactsOf(hwnd).needsPaint;
}

// Returned by value because the facts are a temporary that ends with this statement.
std::wstring WindowTitle(HWND hwnd) {
    return FactsOf(hwnd).title;
}

SIZE OuterSize(HWND hwnd) {
    return FactsOf(hwnd).outerSize;
}

}  // namespace w32layer::headless
