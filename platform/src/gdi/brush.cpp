// Brushes: solid ones and the stock brushes.
#include "core/api_boundary.h"
#include "gdi/gdi_objects.h"

using w32layer::core::Guarded;

namespace w32layer::gdi {

// The colour is stored as passed, without the mask CreateSolidBrush applies, and the caller gets
// the object itself, not a handle.
Object* MakeStockBrush(COLORREF color, bool hollow) {
    auto brush = std::make_unique<Brush>();
    brush->stock = true;
    brush->color = color;
    brush->hollow = hollow;
    return AdoptObject(std::move(brush));
}

}  // namespace w32layer::gdi

using namespace w32layer::gdi;

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    return Guarded<HBRUSH>(nullptr, [&]() -> HBRUSH {
        auto brush = std::make_unique<Brush>();
        // Drops the top byte and keeps blue, green and red: 0x02123456 is stored as 0x00123456.
        brush->color = color & 0x00FFFFFFu;
        return HandleAs<HBRUSH>(AdoptObject(std::move(brush)));
    });
}
