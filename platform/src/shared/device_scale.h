// A window's scale: client coordinates, which the program sees, to the device
// pixels the screen shows. Client edge x lands on device edge round(x * factor),
// so neighbouring client pixels tile the device grid with no gap and no overlap,
// and a device pixel maps back to the one client pixel whose span holds it.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

namespace w32layer {

// A desktop asks for 1x to 4x; a page on a small phone may need less than 1x
// to show the whole window, which still beats the browser shrinking it.
inline constexpr double kSmallestScale = 1.0;
inline constexpr double kLargestScale = 4.0;
inline constexpr double kSmallestWindowScale = 0.25;

inline double ClampScale(double factor, double smallest = kSmallestScale) {
    return std::isfinite(factor) ? std::clamp(factor, smallest, kLargestScale) : 1.0;
}

struct DeviceScale {
    double factor = 1.0;

    bool Unit() const { return factor == 1.0; }
    // The device edge of client edge x.
    long long Edge(long long x) const {
        return static_cast<long long>(std::floor(static_cast<double>(x) * factor + 0.5));
    }
    int EdgeInt(long long x) const {
        return static_cast<int>(std::clamp<long long>(Edge(x), INT_MIN / 2, INT_MAX / 2));
    }
    // How many device pixels wide a one-pixel line is: never lost, never uneven.
    int LineWidth() const { return std::max(1, static_cast<int>(std::lround(factor))); }
    // The client pixel whose span [Edge(x), Edge(x + 1)) holds device pixel d.
    int ToClient(long long d) const {
        long long x = static_cast<long long>(std::floor(static_cast<double>(d) / factor));
        while (Edge(x) > d) {
            --x;
        }
        while (Edge(x + 1) <= d) {
            ++x;
        }
        return static_cast<int>(std::clamp<long long>(x, INT_MIN, INT_MAX));
    }
};

}  // namespace w32layer
