// For tests that run on a fontconfig configuration of their own: the game's
// font request, a folder in the build tree, and stderr read back.
#pragma once

#include <windows.h>

#include "../support/stderr_capture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The game's face name, half-width katakana that no Linux system has.
inline const wchar_t kGameFace[] = {0xFF8E, 0xFF62, 0xFF88, 0x6A30, 0xFF85, 0xFF7A, 0xFF9A, 0};

inline HFONT CreateGameFont() {
    return CreateFontW(50, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       kGameFace);
}

// An empty folder under the build tree, made afresh for each run.
inline std::filesystem::path FreshFolder(const char* name) {
    const std::filesystem::path folder = std::filesystem::path(FONT_FIXTURE_ROOT) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// fontconfig dates the caches it writes by SOURCE_DATE_EPOCH when that is set
// (package builds set it), and a cache older than its folder is rescanned or
// refused; the tests that change fonts behind a cache need true dates.
inline void DateFontCachesTruly() {
    unsetenv("SOURCE_DATE_EPOCH");
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// fontconfig reads FONTCONFIG_FILE once, at its first use in the process, so
// this must come before any font is made.
inline void UseFontconfigFile(const std::filesystem::path& file) {
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

inline int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}
