// Pens: solid and null ones, and the stock pens.
#include "core/api_boundary.h"
#include "gdi/gdi_objects.h"

using w32layer::core::Guarded;

namespace w32layer::gdi {

Object* MakeStockPen(COLORREF color, bool hollow) {
    auto pen = std::make_unique<Pen>();
    pen->stock = true;
    pen->color = color;
    pen->hollow = hollow;
    return AdoptObject(std::move(pen));
}

}  // namespace w32layer::gdi

using namespace w32layer::gdi;

// Every pen is drawn one pixel wide and solid; PS_NULL draws nothing.
HPEN WINAPI CreatePen(int style, int /*width*/, COLORREF color) {
    return Guarded<HPEN>(nullptr, [&]() -> HPEN {
        if (style < PS_SOLID || style > PS_INSIDEFRAME) {
            return nullptr;
        }
        auto pen = std::make_unique<Pen>();
        pen->color = color & 0x00FFFFFFu;
        pen->hollow = style == PS_NULL;
        return HandleAs<HPEN>(AdoptObject(std::move(pen)));
    });
}
