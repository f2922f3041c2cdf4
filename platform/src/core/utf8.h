#pragma once

#include <cstdio>
#include <string>

namespace w32layer::core {

// The host's wide text (UTF-32 here, UTF-16 where wchar_t is 16 bits) as UTF-8.
std::string ToUtf8(const std::wstring& text);
// The same written straight to a stream, with no allocation (for when memory is short).
void WriteUtf8(std::FILE* stream, const wchar_t* text);

}  // namespace w32layer::core
