// LoadBitmapW: a new bitmap from an embedded .bmp, found by name or id.
#include "core/api_boundary.h"
#include "gdi/gdi_objects.h"
#include "resources/bmp_decode.h"
#include "resources/resource_registry.h"

#include <algorithm>
#include <string>

using namespace w32layer::gdi;
using w32layer::core::Guarded;

namespace {

// The resource drawn at 2x and 3x, where it was embedded so and has that size.
std::shared_ptr<const std::vector<PixelStore::Larger>> LargerPictures(const std::string& key,
                                                                      int width, int height) {
    std::vector<PixelStore::Larger> found;
    // Ascending order matters: ScaledCopy stops at the first picture that is large enough. For the
    // key "42" the names looked up are "42@2x" and "42@3x".
    for (int factor : {2, 3}) {
        const auto* embedded =
            w32layer::resources::FindBitmap(key + "@" + std::to_string(factor) + "x");
        // Each size is optional, so a missing 2x picture does not rule out the 3x one.
        if (embedded == nullptr) {
            continue;
        }
        auto decoded = w32layer::resources::DecodeBmp(embedded->data, embedded->size);
        // The size must match exactly, 32 by 32 at 2x for a 16 by 16 bitmap, because ScaledCopy
        // finds its place by multiplying 1x coordinates by the factor.
        if (decoded && decoded->width == width * factor && decoded->height == height * factor) {
            found.push_back(PixelStore::Larger{factor, decoded->width, decoded->height,
                                               std::move(decoded->pixels)});
        }
    }
    if (found.empty()) {
        return nullptr;
    }
    return std::make_shared<const std::vector<PixelStore::Larger>>(std::move(found));
}

}  // namespace

HBITMAP WINAPI LoadBitmapW(HINSTANCE /*instance*/, LPCWSTR name) {
    return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
        if (name == nullptr) {
            return nullptr;
        }
        std::string key;
        // An integer id is carried in the pointer value itself, which must not be read as a
        // string; id 101 gives the key "101".
        if (IS_INTRESOURCE(name)) {
            key = std::to_string(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)));
        } else {
            for (const WCHAR* c = name; *c != 0; ++c) {
                // Resource names from a script are plain ASCII; anything else cannot match.
                if (static_cast<std::uint32_t>(*c) > 0x7F) {
                    return nullptr;
                }
                key.push_back(static_cast<char>(*c));
            }
            // "#101" names the same resource as the integer id 101, so the mark is removed to
            // reach the same key.
            if (!key.empty() && key[0] == '#') {
                key.erase(0, 1);
            }
        }
        const auto* embedded = w32layer::resources::FindBitmap(key);
        if (embedded == nullptr) {
            return nullptr;
        }
        auto decoded = w32layer::resources::DecodeBmp(embedded->data, embedded->size);
        if (!decoded) {
            return nullptr;
        }
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->resource = true;
        bitmap->width = decoded->width;
        bitmap->height = decoded->height;
        // The store is sized in pixels and gets its own copy, so the decoded vector can go when
        // the function returns.
        bitmap->store = std::make_shared<w32layer::gdi::PixelStore>(decoded->pixels.size());
        std::copy(decoded->pixels.begin(), decoded->pixels.end(), bitmap->store->data.get());
        // Only an addition: when no larger picture fits, the bitmap still loads and is scaled from
        // its 1x pixels. SurfaceOf drops these pictures at the first write.
        bitmap->store->larger = LargerPictures(key, decoded->width, decoded->height);
        // Ownership passes on here; until then the unique_ptr frees the bitmap if a step above
        // throws.
        return HandleAs<HBITMAP>(AdoptObject(std::move(bitmap)));
    });
}
