// The host's wide text (UTF-16 where wchar_t is 16 bits, UTF-32 elsewhere) as
// code points and as UTF-8, for fontconfig, FreeType, SDL and the browser. A
// lone surrogate, or a value beyond Unicode, becomes U+FFFD.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace w32layer {

std::u32string CodePoints(const wchar_t* text, std::size_t length);
std::string ToUtf8(const wchar_t* text, std::size_t length);
std::string ToUtf8(const std::wstring& text);
// The same written straight to a stream, with no allocation (for when memory is short).
void WriteUtf8(std::FILE* stream, const wchar_t* text);

}  // namespace w32layer
