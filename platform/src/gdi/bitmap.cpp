// Bitmaps: their pixel stores, the default 1 x 1 bitmap of a new memory DC,
// CreateCompatibleBitmap, CreateBitmap and GetObjectW.
#include "core/api_boundary.h"
#include "gdi/gdi_objects.h"

#include "gdi/drawing.h"
#include "shared/say_once.h"

#include <algorithm>
#include <new>

using w32layer::core::Guarded;

namespace w32layer::gdi {
namespace {

// The pixel store of the last bitmap freed, for the next bitmap of its size.
std::shared_ptr<PixelStore> g_spareStore;

}  // namespace

void KeepStore(std::shared_ptr<PixelStore> store) {
    if (store != nullptr && store.use_count() == 1) {
        store->Changed();  // its bitmap is gone, and what was made from it
        g_spareStore = std::move(store);
    }
}

std::shared_ptr<PixelStore> StoreFor(std::size_t count) {
    if (g_spareStore != nullptr && g_spareStore->size == count) {
        g_spareStore->Changed();
        return std::move(g_spareStore);
    }
    g_spareStore.reset();  // not a size the program uses now
    return std::make_shared<PixelStore>(count);
}

void ForgetSpareStore() {
    g_spareStore.reset();
}

PixelStore::PixelStore(std::size_t count)
    // Left unfilled: a bitmap that is never read never has its pages touched.
    : data(new std::uint32_t[count]), size(count), id(NewContentId()) {}

void PixelStore::Changed() {
    id = NewContentId();
    larger.reset();
    resampled.reset();
}

std::uint64_t NewContentId() {
    static std::uint64_t last = 0;
    return ++last;
}

Bitmap* DefaultBitmap() {
    static Bitmap* bitmap = [] {
        auto made = std::make_unique<Bitmap>();
        made->stock = true;
        made->width = 1;
        made->height = 1;
        made->mono = true;
        made->store = std::make_shared<PixelStore>(1);
        made->store->data[0] = 0;
        return Adopt(std::move(made));
    }();
    return bitmap;
}

}  // namespace w32layer::gdi

using namespace w32layer::gdi;

int WINAPI GetObjectW(HGDIOBJ handle, int size, LPVOID out) {
    auto* bitmap = FindAs<Bitmap>(handle, Kind::Bitmap);
    if (bitmap == nullptr) {
        return 0;
    }
    if (out == nullptr) {
        return static_cast<int>(sizeof(BITMAP));
    }
    if (size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    info.bmPlanes = 1;
    info.bmBitsPixel = bitmap->mono ? 1 : 32;
    info.bmWidthBytes = bitmap->mono ? ((bitmap->width + 15) / 16) * 2 : bitmap->width * 4;
    *static_cast<BITMAP*>(out) = info;
    return static_cast<int>(sizeof(BITMAP));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
    return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
        Dc* dc = FindDc(hdc);
        constexpr int kMaxSide = 16384;
        if (dc == nullptr || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
            return nullptr;
        }
        auto bitmap = std::make_unique<Bitmap>();
        if (width == 0 || height == 0) {
            // Windows' answer to an empty request: a 1 x 1 monochrome bitmap.
            bitmap->mono = true;
            width = 1;
            height = 1;
        } else {
            // A memory DC is compatible with what it holds; a fresh one holds the
            // monochrome default, so its bitmaps are monochrome too.
            bitmap->mono = !dc->window && dc->bitmap != nullptr && dc->bitmap->mono;
        }
        bitmap->width = width;
        bitmap->height = height;
        // Colour bitmaps start as an empty list of drawing calls over black:
        // the memory is taken now, but filled only if something reads it.
        const std::size_t count =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        try {
            bitmap->store = StoreFor(count);
        } catch (const std::bad_alloc&) {
            w32layer::SayShortOfMemoryOnce();  // a frame's back buffer, as a rule
            throw;
        }
        if (bitmap->mono) {
            std::fill_n(bitmap->store->data.get(), count, 0u);
        } else {
            bitmap->pending = NewDrawList();
        }
        return HandleAs<HBITMAP>(AdoptObject(std::move(bitmap)));
    });
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void* bits) {
    return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
        constexpr int kMaxSide = 16384;
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || planes != 1 ||
            (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) ||
            (bits != nullptr && bitsPerPixel == 24)) {
            return nullptr;
        }
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->mono = bitsPerPixel == 1;
        bitmap->width = width;
        bitmap->height = height;
        const auto w = static_cast<std::size_t>(width);
        const auto h = static_cast<std::size_t>(height);
        bitmap->store = StoreFor(w * h);
        std::uint32_t* pixels = bitmap->store->data.get();
        if (bits == nullptr && !bitmap->mono) {
            bitmap->pending = NewDrawList();
        } else if (bits == nullptr) {
            std::fill_n(pixels, w * h, 0u);
        } else {
            const auto* bytes = static_cast<const std::uint8_t*>(bits);
            if (bitmap->mono) {
                const std::size_t stride = (w + 15) / 16 * 2;
                for (std::size_t y = 0; y < h; ++y) {
                    for (std::size_t x = 0; x < w; ++x) {
                        const bool set = (bytes[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
                        pixels[y * w + x] = set ? 0xFFFFFFu : 0u;
                    }
                }
            } else {
                for (std::size_t i = 0; i < w * h; ++i) {
                    const std::uint8_t* p = bytes + i * 4;
                    pixels[i] = (static_cast<std::uint32_t>(p[2]) << 16) |
                                (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
                }
            }
        }
        return HandleAs<HBITMAP>(AdoptObject(std::move(bitmap)));
    });
}
