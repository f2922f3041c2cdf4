// fontconfig writes a folder's cache whenever it finds none valid, and every
// program on the machine trusts that cache from then on. A scan that ran
// short of memory lists fewer fonts than the folder holds; such a cache,
// written by this start, is removed again, so the next program scans afresh.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <ctime>

namespace w32layer::fonts {

// Looks at the caches of the configuration's font folders and the folders
// below them that were written at or after `since` (file times, in seconds);
// each that misses a font of its folder is unlinked. Returns how many were.
int DropShortCaches(FcConfig* config, FT_Library library, std::time_t since);

}  // namespace w32layer::fonts
