// Text broken into lines at CR LF, CR and LF, and nowhere else: how DrawTextW
// without DT_SINGLELINE breaks it, and the message box with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace w32layer {

// Always at least one line; a break at the end leaves an empty last line.
template <class Char>
std::vector<std::basic_string<Char>> SplitLines(std::basic_string_view<Char> text) {
    std::vector<std::basic_string<Char>> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Char c = text[i];
        if (c == Char('\r') || c == Char('\n')) {
            if (c == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) {
                ++i;
            }
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(c);
    }
    return lines;
}

template <class Char>
std::vector<std::basic_string<Char>> SplitLines(const std::basic_string<Char>& text) {
    return SplitLines(std::basic_string_view<Char>(text));
}

}  // namespace w32layer
