// Bitmaps embedded in the executable at build time, by resource name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace w32layer::resources {

struct EmbeddedBitmap {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Names compare without regard to ASCII case, as Win32 resource names do; a
// numeric id is found under its decimal name.
const EmbeddedBitmap* FindBitmap(const std::string& name);

}  // namespace w32layer::resources

namespace w32layer {
// Called by the source that win32_layer_embed_resources generates.
void RegisterBitmapResource(const char* name, const unsigned char* data, std::size_t size);
// The same for a 24-bit bitmap in its mirrored form (mirrored_form.h), of
// file_size bytes once made again; a form that does not add up registers nothing.
void RegisterMirroredBitmapResource(const char* name, const unsigned char* data, std::size_t size,
                                    std::size_t file_size);
}  // namespace w32layer
