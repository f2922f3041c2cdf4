// Shapes as signed distances (negative inside, in pixels of the picture's own
// coordinates) and a supersampling renderer that turns a shading function of
// the plane into an anti-aliased image.
#pragma once

#include <functional>

#include "image_files.h"

struct Point {
    double x;
    double y;
};

double EllipseDistance(Point p, Point centre, double rx, double ry);
double SegmentDistance(Point p, Point a, Point b);  // unsigned distance to the segment
double TriangleDistance(Point p, Point a, Point b, Point c);
double RoundedBoxDistance(Point p, Point min, Point max, double radius);

// A colour with coverage, for layering: `over` paints c on top of base.
Rgba Over(Rgba base, Rgba c);

// Renders a width x height image whose pixel (x, y) covers [x, x+1) x [y, y+1)
// of the plane scaled by `scale`, averaging samples x samples points.
Image Render(int width, int height, double scale, int samples,
             const std::function<Rgba(Point)>& shade);
