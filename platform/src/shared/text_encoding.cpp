/*
 * Turns wide text into code points, and those into UTF-8 bytes, in one streaming pass. The public
 * functions differ just in where they send the output: DecodeWide hands each code point to a
 * callback, which stores it or passes it on to EncodeUtf8.
 */
#include "shared/text_encoding.h"

namespace w32layer {
namespace {

// Calls put(c) for each code point of text[0, length).
template <class Put>
void DecodeWide(const wchar_t* text, std::size_t length, Put&& put) {
    for (std::size_t i = 0; i < length; ++i) {
        auto c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
                const auto low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600, all
                    // in hex. The extra step of i then skips the low half.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        // Joined pairs are above FFFF by now, so a value still in the surrogate range stood alone.
        // EncodeUtf8 relies on this and checks nothing itself.
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            c = 0xFFFD;
        }
        put(c);
    }
}

// Calls put(byte) for the UTF-8 of one code point.
template <class Put>
void EncodeUtf8(char32_t c, Put&& put) {
    if (c < 0x80) {
        put(static_cast<char>(c));
    } else if (c < 0x800) {
        put(static_cast<char>(0xC0 | (c >> 6)));
        put(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: the top four bits, then two groups of six.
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

}  // namespace

std::u32string CodePoints(const wchar_t* text, std::size_t length) {
    std::u32string out;
    out.reserve(length);
    DecodeWide(text, length, [&](char32_t c) { out.push_back(c); });
    return out;
}

std::string ToUtf8(const wchar_t* text, std::size_t length) {
    std::string out;
    // A lower bound, as text beyond ASCII takes more bytes than units; the string grows as needed.
    out.reserve(length);
    DecodeWide(text, length, [&](char32_t c) { EncodeUtf8(c, [&](char byte) { out += byte; }); });
    return out;
}

std::string ToUtf8(const std::wstring& text) {
    return ToUtf8(text.data(), text.size());
}

void WriteUtf8(std::FILE* stream, const wchar_t* text) {
    std::size_t length = 0;
    // The text must be non-null and end in a zero.
    while (text[length] != 0) {
        ++length;
    }
    DecodeWide(text, length,
               [&](char32_t c) { EncodeUtf8(c, [&](char byte) { std::fputc(byte, stream); }); });
}

}  // namespace w32layer
