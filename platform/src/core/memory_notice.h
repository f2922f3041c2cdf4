// When the layer runs short of memory for a picture, the windows say so
// themselves, not only standard error: a line of text in a small built-in
// font across the top of every shown window, written straight into the pixels
// the window already has and presented. Showing it allocates nothing.
// Whatever the program draws there next covers it again.
#pragma once

namespace w32layer::core {

// Shows the notice if memory ran short since the last call (SayShortOfMemoryOnce).
void ShowMemoryNoticeIfShort();

}  // namespace w32layer::core
