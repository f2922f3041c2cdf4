#pragma once

#include "core/layer_state.h"

namespace w32layer::core {

// The earliest due time of any timer; false when there is no timer.
bool NextTimerDue(DWORD& due);
bool AnyTimerDue(DWORD now);
// Makes WM_TIMER for the timer that fell due first; with remove, the timer
// starts its next interval now. False when no timer is due.
bool TakeDueTimer(DWORD now, MSG& msg, bool remove);

}  // namespace w32layer::core
