// A triangle filled by coverage: each pixel blends the colour in by the part
// of its area the triangle covers, so the edges show no steps at any scale.
#include "gdi/drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace w32layer::gdi {
namespace {

// Each pixel row is sampled on this many lines; along a line the covered part
// of each pixel is exact, so a slanted edge blends smoothly.
constexpr int kLinesPerRow = 16;

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, std::uint32_t alpha) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const std::uint32_t a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

void PaintSmoothTriangle(const Surface& surface, const SmoothTriangleOp& op, double scale,
                         int offsetX, int offsetY) {
    std::array<double, 3> xs{}, ys{};
    for (std::size_t i = 0; i < 3; ++i) {
        xs[i] = (static_cast<double>(op.x[i]) / SmoothTriangleOp::kUnit + offsetX) * scale;
        ys[i] = (static_cast<double>(op.y[i]) / SmoothTriangleOp::kUnit + offsetY) * scale;
    }
    const auto [minX, maxX] = std::minmax({xs[0], xs[1], xs[2]});
    const auto [minY, maxY] = std::minmax({ys[0], ys[1], ys[2]});
    const long long x0 =
        std::max<long long>(static_cast<long long>(std::floor(minX)), surface.left);
    const long long x1 =
        std::min<long long>(static_cast<long long>(std::ceil(maxX)), surface.right);
    const long long y0 = std::max<long long>(static_cast<long long>(std::floor(minY)), surface.top);
    const long long y1 =
        std::min<long long>(static_cast<long long>(std::ceil(maxY)), surface.bottom);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    std::vector<double> covered(static_cast<std::size_t>(x1 - x0));
    for (long long y = y0; y < y1; ++y) {
        std::fill(covered.begin(), covered.end(), 0.0);
        for (int line = 0; line < kLinesPerRow; ++line) {
            const double at = static_cast<double>(y) + (line + 0.5) / kLinesPerRow;
            // Where the line crosses the edges: each edge holds its upper end, not its lower.
            double left = maxX, right = minX;
            int crossings = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                const std::size_t j = (i + 1) % 3;
                if ((ys[i] <= at && at < ys[j]) || (ys[j] <= at && at < ys[i])) {
                    const double x = xs[i] + (at - ys[i]) / (ys[j] - ys[i]) * (xs[j] - xs[i]);
                    left = std::min(left, x);
                    right = std::max(right, x);
                    ++crossings;
                }
            }
            left = std::max(left, static_cast<double>(x0));
            right = std::min(right, static_cast<double>(x1));
            if (crossings < 2 || left >= right) {
                continue;
            }
            const auto first = static_cast<long long>(std::floor(left));
            const auto last = static_cast<long long>(std::ceil(right));
            for (long long x = first; x < last; ++x) {
                covered[static_cast<std::size_t>(x - x0)] +=
                    std::min(right, static_cast<double>(x + 1)) -
                    std::max(left, static_cast<double>(x));
            }
        }
        for (long long x = x0; x < x1; ++x) {
            const double part = covered[static_cast<std::size_t>(x - x0)] / kLinesPerRow;
            const auto alpha =
                static_cast<std::uint32_t>(std::lround(std::clamp(part, 0.0, 1.0) * 255));
            if (alpha == 0) {
                continue;
            }
            std::uint32_t& pixel = surface.At(static_cast<int>(x), static_cast<int>(y));
            if (surface.mono) {
                // Black or white only: the colour where the triangle covers the most.
                pixel = alpha >= 128 ? op.pixel : pixel;
            } else {
                pixel = Blend(pixel, op.pixel, alpha);
            }
        }
    }
}

}  // namespace w32layer::gdi
