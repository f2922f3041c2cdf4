// Fonts: CreateFontW, whose request goes to fontconfig standing in for the
// font mapper, and the stock fonts, which open their face when first used.
#include "core/api_boundary.h"
#include "fonts/font_face.h"
#include "gdi/gdi_objects.h"
#include "shared/text_encoding.h"

#include <cwchar>

using w32layer::core::Guarded;

namespace w32layer::gdi {

Font::Font() : Object(Kind::Font) {}
Font::~Font() = default;

fonts::FontFace* FaceOf(Font& font) {
    if (font.face == nullptr && font.unopened != nullptr) {
        font.face = fonts::FontFace::Open(*font.unopened);
        font.unopened.reset();  // tried once, as a font made by CreateFontW is
    }
    return font.face.get();
}

// Stock fonts open their face on first use (FaceOf): the System font sits in
// every new DC, and fontconfig need not start for a program that never writes
// with it. It is a bold sans-serif with a 16-pixel cell, like Windows' at 96 DPI.
Object* MakeStockFont(bool fixed) {
    auto font = std::make_unique<Font>();
    font->stock = true;
    font->unopened = std::make_unique<fonts::FontRequest>();
    font->unopened->family = fixed ? "monospace" : "sans-serif";
    font->unopened->height = 16;
    font->unopened->weight = fixed ? FW_NORMAL : FW_BOLD;
    return AdoptObject(std::move(font));
}

}  // namespace w32layer::gdi

using namespace w32layer::gdi;

HFONT WINAPI CreateFontW(int height, int /*width*/, int /*escapement*/, int /*orientation*/,
                         int weight, DWORD italic, DWORD /*underline*/, DWORD /*strikeOut*/,
                         DWORD /*charSet*/, DWORD /*outPrecision*/, DWORD /*clipPrecision*/,
                         DWORD /*quality*/, DWORD /*pitchAndFamily*/, LPCWSTR faceName) {
    return Guarded<HFONT>(nullptr, [&]() -> HFONT {
        w32layer::fonts::FontRequest request;
        if (faceName != nullptr) {
            // A LOGFONT face name holds at most 31 characters before its terminator.
            std::size_t length = 0;
            while (length < 31 && faceName[length] != 0) {
                ++length;
            }
            request.family = w32layer::ToUtf8(faceName, length);
        }
        request.height = height;
        request.weight = weight;
        request.italic = italic != 0;
        auto face = w32layer::fonts::FontFace::Open(request);
        if (face == nullptr) {
            return nullptr;
        }
        auto font = std::make_unique<Font>();
        font->face = std::move(face);
        return HandleAs<HFONT>(AdoptObject(std::move(font)));
    });
}
