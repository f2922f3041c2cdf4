/*
 * Measures points against simple shapes, blends colours and samples a shading function over a
 * pixel grid. Render calls that function for each sample point, in the scaled coordinates; the
 * function can turn the sign of a distance into a colour and stack colours with Over. Nothing here
 * keeps state between calls.
 */
#include "picture_canvas.h"

#include <algorithm>
#include <cmath>

double EllipseDistance(Point p, Point centre, double rx, double ry) {
    // Scaled circle distance: exact on the axes, close enough elsewhere for
    // faces that are nearly round.
    const double dx = (p.x - centre.x) / rx;
    // Both radii are divisors, so neither may be zero.
    const double dy = (p.y - centre.y) / ry;
    const double k = std::sqrt(dx * dx + dy * dy);
    return (k - 1.0) * std::min(rx, ry);
}

double SegmentDistance(Point p, Point a, Point b) {
    const double abx = b.x - a.x;
    const double aby = b.y - a.y;
    const double apx = p.x - a.x;
    const double apy = p.y - a.y;
    // The position of the nearest point, 0 at a and 1 at b. Clamping makes points beyond an end
    // measure to that end. The divisor is the squared length, so a and b must differ.
    const double t = std::clamp((apx * abx + apy * aby) / (abx * abx + aby * aby), 0.0, 1.0);
    const double dx = apx - t * abx;
    const double dy = apy - t * aby;
    return std::sqrt(dx * dx + dy * dy);
}

double TriangleDistance(Point p, Point a, Point b, Point c) {
    const double edge =
        std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
    auto side = [&](Point u, Point v) {
        return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
    };
    const double s1 = side(a, b);
    const double s2 = side(b, c);
    const double s3 = side(c, a);
    // Both sign patterns are accepted, so the corners may be given in either turning direction.
    const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return inside ? -edge : edge;
}

double RoundedBoxDistance(Point p, Point min, Point max, double radius) {
    const double cx = (min.x + max.x) / 2;
    const double cy = (min.y + max.y) / 2;
    // The box is shrunk by the radius, and subtracting the radius from the distance at the end
    // grows it back with round corners.
    const double hx = (max.x - min.x) / 2 - radius;
    const double hy = (max.y - min.y) / 2 - radius;
    const double qx = std::abs(p.x - cx) - hx;
    const double qy = std::abs(p.y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

Rgba Over(Rgba base, Rgba c) {
    const double a = c.a / 255.0;
    const double b = base.a / 255.0;
    const double out = a + b * (1 - a);
    // Without this test, two fully transparent colours would divide by zero in mix.
    if (out <= 0) {
        return Rgba{0, 0, 0, 0};
    }
    auto mix = [&](std::uint8_t top, std::uint8_t bottom) {
        return static_cast<std::uint8_t>(std::lround((top * a + bottom * b * (1 - a)) / out));
    };
    return Rgba{mix(c.r, base.r), mix(c.g, base.g), mix(c.b, base.b),
                static_cast<std::uint8_t>(std::lround(out * 255))};
}

Image Render(int width, int height, double scale, int samples,
             const std::function<Rgba(Point)>& shade) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Averaged with premultiplied alpha, so transparent samples add no colour.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit at the centres of their sub-cells: two per side fall at 0.25 and
                    // 0.75 of the pixel.
                    const Point p{(x + (sx + 0.5) / samples) * scale,
                                  (y + (sy + 0.5) / samples) * scale};
                    const Rgba c = shade(p);
                    const double ca = c.a / 255.0;
                    r += c.r * ca;
                    g += c.g * ca;
                    b += c.b * ca;
                    a += ca;
                }
            }
            const double n = samples * samples;
            Rgba& out = image.At(x, y);
            out.a = static_cast<std::uint8_t>(std::lround(a / n * 255));
            // Colour is divided by coverage, not by n. One opaque red sample in four gives alpha
            // 64 but keeps red at 255.
            if (a > 0) {
                out.r = static_cast<std::uint8_t>(std::lround(r / a));
                out.g = static_cast<std::uint8_t>(std::lround(g / a));
                out.b = static_cast<std::uint8_t>(std::lround(b / a));
            }
        }
    }
    return image;
}
