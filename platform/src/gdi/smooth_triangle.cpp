// A triangle filled by coverage: each pixel blends the colour in by the part
// of its area the triangle covers, so the edges show no steps at any scale.
#include "gdi/drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    double xs[3], ys[3];
    for (int i = 0; i < 3; ++i) {
        xs[i] = (static_cast<double>(op.x[i]) / SmoothTriangleOp::kUnit + offsetX) * scale;
        ys[i] = (static_cast<double>(op.y[i]) / SmoothTriangleOp::kUnit + offsetY) * scale;
    }
    const double top =
        std::clamp(std::min({ys[0], ys[1], ys[2]}), 0.0 + surface.top, 0.0 + surface.bottom);
    const double bottom =
        std::clamp(std::max({ys[0], ys[1], ys[2]}), 0.0 + surface.top, 0.0 + surface.bottom);
    constexpr double kNone = std::numeric_limits<double>::infinity();
    for (auto y = static_cast<int>(std::floor(top)); y < std::ceil(bottom); ++y) {
        // Where each line crosses the triangle; a line that misses it covers nothing.
        double left[kLinesPerRow], right[kLinesPerRow];
        double rowLeft = kNone, rowRight = -kNone;
        for (int line = 0; line < kLinesPerRow; ++line) {
            const double at = y + (line + 0.5) / kLinesPerRow;
            left[line] = kNone;
            right[line] = -kNone;
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                // Each edge holds its upper end, not its lower: a corner is crossed once.
                if ((ys[i] <= at) != (ys[j] <= at)) {
                    const double x = xs[i] + (at - ys[i]) / (ys[j] - ys[i]) * (xs[j] - xs[i]);
                    left[line] = std::min(left[line], x);
                    right[line] = std::max(right[line], x);
                }
            }
            rowLeft = std::min(rowLeft, left[line]);
            rowRight = std::max(rowRight, right[line]);
        }
        rowLeft = std::clamp(rowLeft, 0.0 + surface.left, 0.0 + surface.right);
        rowRight = std::clamp(rowRight, 0.0 + surface.left, 0.0 + surface.right);
        for (auto x = static_cast<int>(std::floor(rowLeft)); x < std::ceil(rowRight); ++x) {
            double covered = 0;
            for (int line = 0; line < kLinesPerRow; ++line) {
                covered +=
                    std::max(0.0, std::min(right[line], x + 1.0) - std::max(left[line], 0.0 + x));
            }
            const auto alpha = static_cast<std::uint32_t>(covered * 255 / kLinesPerRow + 0.5);
            if (alpha == 0) {
                continue;
            }
            std::uint32_t& pixel = surface.At(x, y);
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
