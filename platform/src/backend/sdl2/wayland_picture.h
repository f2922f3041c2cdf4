// A native Wayland window's picture at its output's own scale. SDL 2.26's
// window surface on Wayland has the window's size in window units, which a
// scaled output then enlarges pixel by pixel. A window made with
// SDL_WINDOW_ALLOW_HIGHDPI gets a buffer in the output's pixels instead;
// this fills it, one device pixel to one buffer pixel, through a renderer and
// a streaming texture of that size.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace w32layer::backend::wayland {

// Buffer pixels per window unit, as SDL reports the scale of the output the
// window is on; 1 when it reports nothing else.
double PixelRatio(SDL_Window* window);

class Picture {
  public:
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    // A renderer for the window; false when SDL offers none (the window
    // surface then serves, at one pixel per window unit).
    bool Open(SDL_Window* window);

    // Puts the pixels inside `rects` (all of them when the list is empty or the
    // size differs from the last one) into the texture and presents it.
    void Show(const std::uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
              const std::vector<SDL_Rect>& rects);

    // Presents the last picture again; false when there is none yet.
    bool ShowAgain();

  private:
    void Present();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace w32layer::backend::wayland
