// What changed in a window's pixels since they were last shown: nothing, a
// list of client rectangles, or everywhere. The backends show that much.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace w32layer {

class Damage {
  public:
    bool Any() const { return extent_ != Extent::None; }
    bool Everywhere() const { return extent_ == Extent::Everywhere; }
    // The changed rectangles; empty unless some, and not everywhere, changed.
    const std::vector<RECT>& Rects() const { return rects_; }

    // [left, right) x [top, bottom) of a width x height picture changed.
    void Add(int left, int top, int right, int bottom, int width, int height) {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, width);
        bottom = std::min(bottom, height);
        if (left >= right || top >= bottom || Everywhere()) {
            return;
        }
        // A rectangle that grows the last one downwards (the next row of a copy) joins it.
        if (extent_ == Extent::Listed) {
            RECT& last = rects_.back();
            if (last.left == left && last.right == right && last.bottom == top) {
                last.bottom = bottom;
                return;
            }
        }
        constexpr std::size_t kMostRects = 256;
        if ((left == 0 && top == 0 && right == width && bottom == height) ||
            rects_.size() >= kMostRects) {
            SetEverywhere();
            return;
        }
        try {
            rects_.push_back(RECT{left, top, right, bottom});
            extent_ = Extent::Listed;
        } catch (const std::bad_alloc&) {
            SetEverywhere();
        }
    }
    void SetEverywhere() {
        rects_.clear();
        extent_ = Extent::Everywhere;
    }
    // Shown: nothing has changed since. The list keeps its storage for the next frame.
    void Clear() {
        rects_.clear();
        extent_ = Extent::None;
    }

  private:
    enum class Extent { None, Listed, Everywhere };
    Extent extent_ = Extent::Everywhere;  // a new buffer has never been shown
    std::vector<RECT> rects_;
};

}  // namespace w32layer
