#include "backend/sdl2/wayland_picture.h"

#include "shared/say_once.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace w32layer::backend::wayland {

double PixelRatio(SDL_Window* window) {
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
    if (width <= 0 || pixelWidth <= 0) {
        return 1.0;
    }
    // Output scales come in 120ths at the finest; the division of two
    // rounded sizes may miss the exact one by a hair.
    const double ratio = std::round(120.0 * pixelWidth / width) / 120.0;
    return std::clamp(ratio, 1.0, 4.0);
}

Picture::~Picture() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
}

bool Picture::Open(SDL_Window* window) {
    // Presents never wait for the compositor's frame: a window out of sight
    // gets none, and the program would stop.
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    return renderer_ != nullptr;
}

void Picture::Show(const std::uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
                   const std::vector<SDL_Rect>& rects) {
    if (renderer_ == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const bool resized = texture_ == nullptr || width != width_ || height != height_;
    if (resized) {
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
        }
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
        if (texture_ == nullptr) {
            if (std::strstr(SDL_GetError(), "Out of memory") != nullptr) {
                SayShortOfMemoryOnce();
            }
            width_ = height_ = 0;
            return;
        }
        // One texel to one buffer pixel, whatever the user's scaling hint says.
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        width_ = width;
        height_ = height;
    }
    const int pitch = static_cast<int>(stride * 4);
    auto upload = [&](SDL_Rect rect) {
        SDL_Rect whole{0, 0, width, height};
        if (!SDL_IntersectRect(&rect, &whole, &rect)) {
            return;
        }
        const std::uint32_t* first = pixels + static_cast<std::ptrdiff_t>(rect.y) * stride + rect.x;
        SDL_UpdateTexture(texture_, &rect, first, pitch);
    };
    if (resized || rects.empty()) {
        upload(SDL_Rect{0, 0, width, height});
    } else {
        for (const SDL_Rect& rect : rects) {
            upload(rect);
        }
    }
    Present();
}

bool Picture::ShowAgain() {
    if (renderer_ == nullptr || texture_ == nullptr) {
        return false;
    }
    Present();
    return true;
}

void Picture::Present() {
    // The back buffer's contents are gone after every present: the whole
    // picture each time, at the top left, and black beyond it until the
    // next picture fits a new size.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{0, 0, width_, height_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

}  // namespace w32layer::backend::wayland
