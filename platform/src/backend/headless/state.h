// What the headless backend keeps between the program's calls: the fake
// clock, the script, the message-box answers and the record of presents.
#pragma once

#include <win32_layer/headless.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace w32layer::headless {

struct ScriptedAction {
    DWORD time = 0;
    std::uint64_t order = 0;
    std::function<void()> run;
};

struct HeadlessState {
    DWORD clock = 0;
    DWORD limitFrom = 0;  // the safety stop counts from here
    DWORD limit = 10 * 60 * 1000;
    bool limitPosted = false;
    std::vector<ScriptedAction> actions;
    std::uint64_t actionOrder = 0;
    DWORD idlePeekAdvance = 0;
    std::uint64_t emptyPeeksAtSameTime = 0;
    DWORD lastEmptyPeekTime = 0;
    MessageBoxAnswerer answerer;
    std::vector<MessageBoxRecord> boxes;
    PresentHook presentHook;
    int presents = 0;
    Frame lastFrame;
    // The last frame's client pixels were still kept as calls: copied when asked for.
    bool frameKept = false;
    double scale = 1.0;  // for windows made from now on
};

HeadlessState& Headless();
// Runs, in time order, every scripted action whose time the clock has reached.
void RunDueActions();

}  // namespace w32layer::headless
