/*
 * Turns wide text into UTF-8 one byte at a time. ToUtf8 and WriteUtf8 share one encoder and differ
 * in what takes the bytes: a growing string or a stdio stream. The encoder first settles a code
 * point, joining a surrogate pair or putting in U+FFFD, and then emits one to four bytes for it.
 */
#include "core/utf8.h"

namespace w32layer::core {

namespace {

// Calls put(byte) for the UTF-8 of text[0, length).
template <class Put>
void EncodeUtf8(const wchar_t* text, std::size_t length, Put&& put) {
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
                char32_t low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low < 0xE000) {
                    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                    // of i passes over the low half.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            c = 0xFFFD;  // an unpaired surrogate or a value beyond Unicode
        }
        if (c < 0x80) {
            put(static_cast<char>(c));
        } else if (c < 0x800) {
            put(static_cast<char>(0xC0 | (c >> 6)));
            put(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            put(static_cast<char>(0xE0 | (c >> 12)));
            put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            put(static_cast<char>(0xF0 | (c >> 18)));
            put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            put(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

}  // namespace

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    EncodeUtf8(text.data(), text.size(), [&](char byte) { out += byte; });
    return out;
}

// The text must not be null and must end in a zero, which is not written.
void WriteUtf8(std::FILE* stream, const wchar_t* text) {
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    EncodeUtf8(text, length, [&](char byte) { std::fputc(byte, stream); });
}

}  // namespace w32layer::core
