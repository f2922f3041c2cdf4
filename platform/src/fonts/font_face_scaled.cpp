// A face at a window's scale, made once per face and scale and kept.
#include "fonts/font_face.h"

#include <algorithm>
#include <cmath>

namespace w32layer::fonts {

FontFace* FontFace::AtScale(double factor) {
    const int size = std::max(1, static_cast<int>(std::lround(pixelSize_ * factor)));
    if (size == pixelSize_) {
        return this;
    }
    if (scaled_ == nullptr || scaled_->pixelSize_ != size) {
        scaled_.reset();
        scaled_ = OpenAtSize(size);
    }
    return scaled_.get();
}

}  // namespace w32layer::fonts
