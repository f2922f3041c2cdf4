// A triangle filled by coverage: each pixel blends the colour in by the part
// of its area the triangle covers, so the edges show no steps at any scale.
#include "gdi/drawing.h"

#include <algorithm>
#include <cmath>

namespace w32layer::gdi {
namespace {

// Each pixel is sampled on a grid of this many points a side: the part of
// them inside the triangle is the part of the colour it takes.
constexpr int kSamples = 8;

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
    // The corners' order decides on which side of each edge the inside lies.
    const double turn = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]);
    const int x0 =
        std::max(surface.left, static_cast<int>(std::floor(std::min({xs[0], xs[1], xs[2]}))));
    const int x1 =
        std::min(surface.right, static_cast<int>(std::ceil(std::max({xs[0], xs[1], xs[2]}))));
    const int y0 =
        std::max(surface.top, static_cast<int>(std::floor(std::min({ys[0], ys[1], ys[2]}))));
    const int y1 =
        std::min(surface.bottom, static_cast<int>(std::ceil(std::max({ys[0], ys[1], ys[2]}))));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int inside = 0;
            for (int sample = 0; sample < kSamples * kSamples; ++sample) {
                const double px = x + (sample % kSamples + 0.5) / kSamples;
                const double py = y + (sample / kSamples + 0.5) / kSamples;
                bool in = true;
                for (int i = 0; i < 3; ++i) {
                    const int j = (i + 1) % 3;
                    const double side =
                        (xs[j] - xs[i]) * (py - ys[i]) - (ys[j] - ys[i]) * (px - xs[i]);
                    in = in && (turn > 0 ? side >= 0 : side <= 0);
                }
                inside += in ? 1 : 0;
            }
            const auto alpha = static_cast<std::uint32_t>(inside * 255 / (kSamples * kSamples));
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
