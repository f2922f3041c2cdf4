// Lines on standard error about a trouble that lasts: each kind is said once
// per process, however many frames or fonts meet it, and the program goes on.
#pragma once

namespace w32layer {

enum class Trouble {
    NoFont,            // no font file could be opened at all
    ShortOfMemory,     // frames (or glyphs) could not be made for lack of memory
    UnreadableGlyphs,  // a font opened, but its glyph data could not be read
};

// Writes "<program>: <line>\n" the first time `kind` comes up; false after that.
bool SayOnce(Trouble kind, const char* line);

// Every kind may be said once more (for tests).
void ForgetSaidTroubles();

// The line for Trouble::ShortOfMemory. Every call counts, said or not, so
// that the window core can show the windows' own notice (core/memory_notice.h).
void SayShortOfMemoryOnce();
unsigned ShortOfMemoryCount();

}  // namespace w32layer
