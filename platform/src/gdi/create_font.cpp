// CreateFontW: the request goes to fontconfig, standing in for the font mapper.
#include "core/api_boundary.h"
#include "fonts/font_face.h"
#include "gdi/gdi_objects.h"
#include "shared/text_encoding.h"

#include <cwchar>

using namespace w32layer::gdi;
using w32layer::core::Guarded;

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
