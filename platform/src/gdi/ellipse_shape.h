// Which pixels an Ellipse covers inside its bounding box.
#pragma once

#include <vector>

namespace w32layer::gdi {

// The filled figure of a width x height ellipse, row by row. Every row of a
// non-empty figure is one run of pixels.
class EllipseShape {
  public:
    EllipseShape(int width, int height);
    bool Empty() const { return empty_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The run of row `row` (0 at the top of the box): columns first..last, inclusive.
    void Row(int row, int& first, int& last) const;

  private:
    long long HalfSpan2(int row) const;  // doubled distance from the centre to the run's ends
    int width_;
    int height_;
    bool empty_;
    std::vector<int> first_;  // per row of the upper half; the figure is symmetric
};

}  // namespace w32layer::gdi
