/*
 * Scales an icon's triangle from fractions of its box to 1/256 pixel corners and hands it to Draw
 * as one call, painted at once or appended to the bitmap's list.
 */
#include "gdi/draw_icon.h"

#include "core/api_boundary.h"
#include "gdi/drawing.h"
#include "shared/system_icons.h"

#include <climits>
#include <cmath>

namespace w32layer::gdi {

bool DrawSharedIcon(HDC hdc, HICON icon, int x, int y, int size) {
    return core::Guarded<bool>(false, [&]() -> bool {
        Dc* dc = FindDc(hdc);
        const IconTriangle* shape = SharedIconTriangle(icon);
        // Corners are kept in fractions of a pixel: the box must fit them.
        constexpr int kReach = INT_MAX / SmoothTriangleOp::kUnit / 4;
        // kReach is 2097151, so x + size is at most 4194302, and 256 times that, 1073741312, still
        // fits an int.
        if (dc == nullptr || shape == nullptr || size < 0 || size > kReach ||
            std::abs(x) > kReach || std::abs(y) > kReach) {
            return false;
        }
        // A valid DC with no area to draw on counts as success.
        if (!ExtentOf(*dc)) {
            return true;
        }
        SmoothTriangleOp op;
        for (std::size_t i = 0; i < 3; ++i) {
            // With x 10, size 33 and fraction 0.5: 26.5 * 256 = 6784.
            op.x[i] =
                static_cast<int>(std::lround((x + shape->x[i] * size) * SmoothTriangleOp::kUnit));
            op.y[i] =
                static_cast<int>(std::lround((y + shape->y[i] * size) * SmoothTriangleOp::kUnit));
        }
        op.pixel = PixelFor(MonoOf(*dc), shape->color);
        Draw(*dc, std::move(op));
        return true;
    });
}

}  // namespace w32layer::gdi
