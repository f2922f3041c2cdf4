#include "backend/wayland/shm_buffers.h"

#include "backend/wayland/connection.h"
#include "shared/say_once.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace w32layer::backend::wayland {
namespace {

// Three buffers at most: one shown, one the compositor may still read, one to fill.
constexpr std::size_t kMostBuffers = 3;
// More changed rectangles than this waiting for a buffer: it takes the whole picture.
constexpr std::size_t kMostStale = 64;
bool g_released = false;

// Waits until the compositor has handled every request sent so far, and so
// has read what the last commit damaged, before the core draws into the lent
// buffer again: else a frame drawn meanwhile could be read half done. The
// sync goes on a queue of its own, so no other event is handled here.
void WaitUntilRead() {
    wl_display* display = Connection().display;
    wl_event_queue* queue = wl_display_create_queue(display);
    if (queue == nullptr) {
        return;
    }
    wl_display_roundtrip_queue(display, queue);
    wl_event_queue_destroy(queue);
}

}  // namespace

struct ShmPicture::Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* data = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;  // the compositor's until it releases it
    // What changed in the picture since this buffer was last filled.
    std::vector<RECT> stale;
    bool allStale = true;

    ~Buffer() {
        if (buffer != nullptr) {
            wl_buffer_destroy(buffer);
        }
        if (data != nullptr) {
            munmap(data, bytes);
        }
    }
};

void ShmPicture::Released(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
    g_released = true;
}

bool ShmPicture::TakeReleased() {
    const bool released = g_released;
    g_released = false;
    return released;
}

ShmPicture::ShmPicture() = default;

ShmPicture::~ShmPicture() {
    Clear();
}

void ShmPicture::Clear() {
    lent_ = nullptr;
    buffers_.clear();
    unsent_.clear();
    unsentEverything_ = true;
}

ShmPicture::Buffer* ShmPicture::FreeBuffer(int width, int height) {
    // Buffers of another size are no use again.
    std::erase_if(buffers_, [&](const std::unique_ptr<Buffer>& b) {
        return !b->busy && b.get() != lent_ && (b->width != width || b->height != height);
    });
    bool sized = false;  // a buffer of this size, free or not
    for (auto& buffer : buffers_) {
        if (buffer.get() == lent_ || buffer->width != width || buffer->height != height) {
            continue;
        }
        if (!buffer->busy) {
            return buffer.get();
        }
        sized = true;
    }
    // The first of a new size is always made: it goes out with the surface's
    // new scale, which must never meet a buffer of the old size.
    return !sized || buffers_.size() < kMostBuffers ? MakeBuffer(width, height) : nullptr;
}

ShmPicture::Buffer* ShmPicture::MakeBuffer(int width, int height) {
    static const wl_buffer_listener listener{.release = Released};
    auto made = std::make_unique<Buffer>();
    made->width = width;
    made->height = height;
    made->bytes = static_cast<std::size_t>(width) * height * 4;
    if (made->bytes > static_cast<std::size_t>(INT32_MAX)) {
        return nullptr;  // more than a pool can hold
    }
    const int fd = memfd_create("window-picture", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    void* mapped = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(made->bytes)) == 0) {
        mapped = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (mapped == MAP_FAILED) {
        close(fd);
        SayShortOfMemoryOnce();
        return nullptr;
    }
    made->data = static_cast<std::uint32_t*>(mapped);
    wl_shm_pool* pool =
        wl_shm_create_pool(Connection().shm, fd, static_cast<std::int32_t>(made->bytes));
    made->buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    close(fd);
    wl_buffer_add_listener(made->buffer, &listener, made.get());
    buffers_.push_back(std::move(made));
    return buffers_.back().get();
}

namespace {

void CopyRect(std::uint32_t* to, std::ptrdiff_t toStride, const ShownPixels& from, RECT rect) {
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, from.width);
    rect.bottom = std::min<LONG>(rect.bottom, from.height);
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStride + rect.left,
                    from.pixels + static_cast<std::ptrdiff_t>(y) * from.stride + rect.left,
                    static_cast<std::size_t>(rect.right - rect.left) * 4);
    }
}

}  // namespace

bool ShmPicture::Show(wl_surface* surface, const ShownPixels& shown,
                      const std::vector<RECT>& changed, bool everything) {
    if (shown.width <= 0 || shown.height <= 0) {
        return true;
    }
    for (auto& buffer : buffers_) {
        if (everything || buffer->stale.size() + changed.size() > kMostStale) {
            buffer->allStale = true;
            buffer->stale.clear();
        } else if (!buffer->allStale) {
            buffer->stale.insert(buffer->stale.end(), changed.begin(), changed.end());
        }
    }
    NoteUnsent(changed, everything);
    if (!unsentEverything_ && unsent_.empty()) {
        return true;  // nothing changed on the screen
    }
    Buffer* buffer = FreeBuffer(shown.width, shown.height);
    if (buffer == nullptr) {
        return false;
    }
    if (buffer->allStale) {
        CopyRect(buffer->data, shown.width, shown, RECT{0, 0, shown.width, shown.height});
    } else {
        for (const RECT& rect : buffer->stale) {
            CopyRect(buffer->data, shown.width, shown, rect);
        }
    }
    buffer->stale.clear();
    buffer->allStale = false;
    Send(surface, *buffer);
    return true;
}

void ShmPicture::NoteUnsent(const std::vector<RECT>& changed, bool everything) {
    if (everything) {
        unsentEverything_ = true;
        unsent_.clear();
    } else if (!unsentEverything_) {
        unsent_.insert(unsent_.end(), changed.begin(), changed.end());
        if (unsent_.size() > kMostStale) {
            unsentEverything_ = true;
            unsent_.clear();
        }
    }
}

void ShmPicture::Send(wl_surface* surface, Buffer& buffer) {
    const RECT whole{0, 0, buffer.width, buffer.height};
    wl_surface_attach(surface, buffer.buffer, 0, 0);
    const bool inBufferPixels = Connection().compositorVersion >= 4;
    for (const RECT& rect : unsentEverything_ ? std::vector<RECT>{whole} : unsent_) {
        if (inBufferPixels) {
            wl_surface_damage_buffer(surface, rect.left, rect.top, rect.right - rect.left,
                                     rect.bottom - rect.top);
        } else {
            wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
        }
    }
    wl_surface_commit(surface);
    buffer.busy = true;
    unsent_.clear();
    unsentEverything_ = false;
}

std::uint32_t* ShmPicture::Lend(int width, int height, std::ptrdiff_t& stride, bool& fresh) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    Buffer* before = lent_;
    if (lent_ == nullptr || lent_->width != width || lent_->height != height) {
        lent_ = nullptr;
        Buffer* made = FreeBuffer(width, height);
        if (made == nullptr) {
            made = MakeBuffer(width, height);  // beyond the usual count: the core needs memory
        }
        lent_ = made;
    }
    if (lent_ == nullptr) {
        return nullptr;
    }
    fresh = lent_ != before;
    if (fresh) {
        NoteUnsent({}, true);
    }
    stride = width;
    return lent_->data;
}

bool ShmPicture::ShowLent(wl_surface* surface, const std::vector<RECT>& changed, bool everything) {
    NoteUnsent(changed, everything);
    if (lent_ == nullptr || (!unsentEverything_ && unsent_.empty())) {
        return true;
    }
    // Sent again even while the compositor holds it (wlroots keeps the last
    // buffer until another comes): it reads the damaged part anew, and what
    // the core draws goes out with the next damage. One buffer, no copy.
    // Buffers of an earlier size, now that the compositor has them no more.
    std::erase_if(buffers_,
                  [&](const std::unique_ptr<Buffer>& b) { return !b->busy && b.get() != lent_; });
    Send(surface, *lent_);
    WaitUntilRead();
    return true;
}

void ShmPicture::ShowCopy(wl_surface* surface, const ShownPixels& shown,
                          const std::vector<RECT>& changed, bool everything) {
    std::ptrdiff_t stride = 0;
    bool fresh = false;
    std::uint32_t* target = Lend(shown.width, shown.height, stride, fresh);
    if (target == nullptr) {
        return;  // no memory for it: said once, and the window keeps its last picture
    }
    everything = everything || fresh;
    // Where the core drew into the lent buffer itself there is nothing to copy.
    if (target != shown.pixels && everything) {
        CopyRect(target, stride, shown, RECT{0, 0, shown.width, shown.height});
    } else if (target != shown.pixels) {
        for (const RECT& rect : changed) {
            CopyRect(target, stride, shown, rect);
        }
    }
    ShowLent(surface, changed, everything);
}

}  // namespace w32layer::backend::wayland
