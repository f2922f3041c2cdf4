// A window's picture in shared-memory buffers (wl_shm), sent with the damage
// of what changed, so the compositor's copy stays whole and nothing is drawn
// by a GPU. One buffer where the core's pixels live in it (lent) or are
// copied into it as they change (a scaled window's device pixels): sent
// again while the compositor holds it, which then reads the damage anew.
// Otherwise what changed is copied into a buffer the compositor has given
// back; buffers it still holds are left alone, each remembers what it missed
// meanwhile and is brought up to date when next used.
#pragma once

#include <windows.h>

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace w32layer::backend::wayland {

// Pixels as the window shows them: 0x00RRGGBB words, which is wl_shm's XRGB8888.
struct ShownPixels {
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
};

class ShmPicture {
  public:
    ShmPicture();
    ShmPicture(const ShmPicture&) = delete;
    ShmPicture& operator=(const ShmPicture&) = delete;
    ~ShmPicture();

    // Notes the rectangles (buffer pixels) that changed, all of it when
    // `everything`, and shows the picture: copies what the chosen buffer
    // lacks, attaches it with the damage and commits. False when every buffer
    // is still the compositor's: call again (with nothing new) once one is
    // released.
    bool Show(wl_surface* surface, const ShownPixels& shown, const std::vector<RECT>& changed,
              bool everything);
    // At scale 1 the client pixels themselves live in one buffer, which the
    // core draws into: its memory for width x height pixels (`fresh` when it
    // is not what was lent last), or nullptr.
    std::uint32_t* Lend(int width, int height, std::ptrdiff_t& stride, bool& fresh);
    // Sends the lent buffer with what changed in it.
    bool ShowLent(wl_surface* surface, const std::vector<RECT>& changed, bool everything);
    // Copies what changed into the lent buffer, of the picture's size, and
    // sends it as ShowLent does: one buffer, for pixels the core keeps
    // elsewhere (the device pixels of a scaled window), where Show would
    // keep up to three; nothing is copied when the pixels are the lent
    // buffer's already. Never waits for a buffer.
    void ShowCopy(wl_surface* surface, const ShownPixels& shown, const std::vector<RECT>& changed,
                  bool everything);
    // Whether a buffer came back since this was last asked.
    static bool TakeReleased();
    // Forgets the buffers (the compositor drops its own references).
    void Clear();

  private:
    struct Buffer;
    static void Released(void* data, wl_buffer* buffer);
    Buffer* FreeBuffer(int width, int height);
    Buffer* MakeBuffer(int width, int height);
    void NoteUnsent(const std::vector<RECT>& changed, bool everything);
    void Send(wl_surface* surface, Buffer& buffer);

    Buffer* lent_ = nullptr;  // the buffer the client pixels live in

    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::vector<RECT> unsent_;  // damage not committed yet
    bool unsentEverything_ = false;
};

}  // namespace w32layer::backend::wayland
