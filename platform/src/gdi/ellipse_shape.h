// Which pixels an Ellipse covers inside its bounding box.
#pragma once

namespace w32layer::gdi {

// The filled figure of a width x height ellipse, row by row. Every row of a
// non-empty figure is one run of pixels.
class EllipseShape {
  public:
    EllipseShape(int width, int height);
    bool Empty() const { return empty_; }
    // The run of row `row` (0 at the top of the box): columns first..last, inclusive.
    void Row(int row, int& first, int& last) const;

  private:
    long long HalfSpan2(int row) const;  // doubled distance from the centre to the run's ends
    int width_;
    int height_;
    bool empty_;
};

}  // namespace w32layer::gdi
