// Reading the text lines back out of a recorded picture.
#include "gdi/shown_texts.h"

#include <variant>

namespace w32layer::gdi {

std::vector<ShownText> TextsIn(const std::vector<Op>& calls, const Area& source, int offsetX,
                               int offsetY) {
    // Room for every call, cut to the lines found: no growing on the way.
    std::vector<ShownText> texts(calls.size());
    auto found = texts.begin();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto* line = std::get_if<TextOp>(&calls[i]);
        if (line == nullptr || line->text.empty()) {
            continue;
        }
        // Where the line may paint, as GDI bounds it: its clip.
        const Area shown = Intersect(BoundsOf(calls[i]), source);
        if (!shown.Empty()) {
            *found++ = ShownText{line->text.data(), static_cast<int>(line->text.size()),
                                 line->x + offsetX, line->top + offsetY};
        }
    }
    texts.erase(found, texts.end());
    return texts;
}

std::vector<ShownText> ShownTexts(const PixelBuffer& window) {
    const ShownCalls shown = CallsShownOn(window);
    if (shown.list == nullptr) {
        return {};
    }
    return TextsIn(shown.list->ops, shown.source, shown.offsetX, shown.offsetY);
}

}  // namespace w32layer::gdi
