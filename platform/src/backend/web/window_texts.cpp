// The lines go to the page as they lie in memory, four words each (where the
// characters are, how many, left, top), so the program converts no text; the
// page compares them with the last ones, so a picture whose texts stayed as
// they were raises no event.
#include "backend/web/window_texts.h"

#include "gdi/shown_texts.h"

#include <emscripten.h>

#include <cstddef>

static_assert(sizeof(w32layer::gdi::ShownText) == 16 && sizeof(char32_t) == 4 &&
                  offsetof(w32layer::gdi::ShownText, length) == 4 &&
                  offsetof(w32layer::gdi::ShownText, left) == 8 &&
                  offsetof(w32layer::gdi::ShownText, top) == 12,
              "the page reads each line as four 32-bit words");

// clang-format off
EM_JS(void, w32_web_texts, (int id, const void* lines, int count), {
    const made = Module.w32web.windows[id], texts = [];
    for (let i = lines >> 2; count--; i += 4) {
        texts.push({text: String.fromCodePoint(...HEAP32.subarray(HEAP32[i] >> 2,
                                                                   (HEAP32[i] >> 2) + HEAP32[i + 1])),
                    left: HEAP32[i + 2], top: HEAP32[i + 3]});
    }
    if (made && JSON.stringify(made.texts) != JSON.stringify(texts)) {
        made.canvas.dispatchEvent(new CustomEvent("w32texts", {
            bubbles: true, detail: {window: id, texts: made.texts = texts}}));
    }
});
// clang-format on

namespace w32layer::backend::web {

void HandTexts(int id, const PixelBuffer& pixels) {
    const std::vector<gdi::ShownText> texts = gdi::ShownTexts(pixels);
    w32_web_texts(id, texts.data(), static_cast<int>(texts.size()));
}

}  // namespace w32layer::backend::web
