/*
 * Draws the mouse arrow from a map of characters into shared memory and sets it as the cursor.
 * ShowArrow keeps one surface and buffer and makes them anew when the largest output scale
 * changes; DropArrow lets go of them, so the next call starts over. The connection's compositor
 * and shm must be bound first.
 */
#include "backend/wayland/pointer_arrow.h"

#include "backend/wayland/connection.h"

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstddef>

namespace w32layer::backend::wayland {
namespace {

// B is black, W white, anything else transparent. Each row needs kArrowWidth characters, and the
// tip must stay at the top left.
constexpr const char* kArrow[] = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......",
    "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..",
    "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWB.BWWB...", "BWB..BWWB...",
    "BB....BWWB..", "B.....BWWB..", ".......BWWB.", ".......BBB..",
};
constexpr int kArrowWidth = 12;
constexpr int kArrowHeight = static_cast<int>(sizeof(kArrow) / sizeof(kArrow[0]));

struct Arrow {
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    // 0 while nothing is made, which no output scale equals, so the first ShowArrow draws.
    int scale = 0;
};
Arrow g_arrow;

// The arrow's pixels at a whole scale, premultiplied ARGB, in a buffer of its own.
wl_buffer* ArrowBuffer(int scale) {
    const int width = kArrowWidth * scale;
    const int height = kArrowHeight * scale;
    // At scale 2 the arrow is 24 by 38 pixels of 4 bytes, 3648 bytes.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    const int fd = memfd_create("pointer-arrow", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    void* mapped = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (mapped == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(mapped);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Whole division repeats each cell: at scale 2, pixels 6 and 7 both read cell 3.
            const char cell = kArrow[y / scale][x / scale];
            pixels[y * width + x] = cell == 'B' ? 0xFF000000u : cell == 'W' ? 0xFFFFFFFFu : 0u;
        }
    }
    munmap(mapped, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(Connection().shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and libwayland has its own copy of the descriptor
    // to send, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

void DropArrow() {
    if (g_arrow.surface != nullptr) {
        wl_surface_destroy(g_arrow.surface);
    }
    if (g_arrow.buffer != nullptr) {
        wl_buffer_destroy(g_arrow.buffer);
    }
    g_arrow = Arrow{};
}

void ShowArrow(wl_pointer* pointer, std::uint32_t serial) {
    const int scale = LargestOutputScale();
    if (g_arrow.scale != scale) {
        DropArrow();
        // Noted before drawing, so a failure is not tried again at each enter, only at a new scale
        // or after DropArrow.
        g_arrow.scale = scale;
        g_arrow.buffer = ArrowBuffer(scale);
        if (g_arrow.buffer != nullptr) {
            g_arrow.surface = wl_compositor_create_surface(Connection().compositor);
            // Keeps the arrow's size on screen: 24 by 38 pixels at scale 2 show as 12 by 19 units.
            wl_surface_set_buffer_scale(g_arrow.surface, scale);
            wl_surface_attach(g_arrow.surface, g_arrow.buffer, 0, 0);
            wl_surface_damage(g_arrow.surface, 0, 0, INT32_MAX, INT32_MAX);
            wl_surface_commit(g_arrow.surface);
        }
    }
    if (g_arrow.surface != nullptr) {
        wl_pointer_set_cursor(pointer, serial, g_arrow.surface, 0, 0);  // the tip
    }
}

}  // namespace w32layer::backend::wayland
