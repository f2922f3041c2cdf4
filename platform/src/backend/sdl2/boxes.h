// Boxes that another client hides. A box another client unmapped, withdrew
// or iconified while its owner is on the screen is mapped again, as Windows
// keeps an owned window with its owner; one that will not stay (hidden again
// and again, or not mapped again in time) ends as if dismissed, so that no
// box nobody sees holds the game.
#pragma once

#include "backend/sdl2/windows.h"

namespace w32layer::backend::sdl2 {

// Wanted on the screen, not there, and its owner there.
bool BoxAway(const SdlWindow& sdl);
// After SDL said the window went away (hidden or minimised): a box is mapped again.
void KeepBoxUp(HWND hwnd);
// Boxes mapped again that did not come back in time end.
void EndBoxesNotBack();
// The time until the first box mapped again is due (INFINITE when none waits).
DWORD UntilBoxesDue();

}  // namespace w32layer::backend::sdl2
