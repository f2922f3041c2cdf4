/*
 * Keeps a map from upper-cased names to bitmap bytes, filled by the two register functions and
 * read by FindBitmap. Plain bitmaps are recorded by pointer, not copied; mirrored ones are first
 * rebuilt into storage held here, then registered the same way.
 */
#include "resources/resource_registry.h"
#include "resources/mirrored_form.h"

#include <forward_list>
#include <map>
#include <vector>

namespace w32layer::resources {

namespace {

std::string Folded(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Reached from static initialisers in other files, so built on first use.
std::map<std::string, EmbeddedBitmap>& Bitmaps() {
    static std::map<std::string, EmbeddedBitmap> bitmaps;
    return bitmaps;
}

}  // namespace

const EmbeddedBitmap* FindBitmap(const std::string& name) {
    auto& bitmaps = Bitmaps();
    auto found = bitmaps.find(Folded(name));
    // Map entries do not move, so the pointer outlasts later registrations.
    return found == bitmaps.end() ? nullptr : &found->second;
}

}  // namespace w32layer::resources

namespace w32layer {

void RegisterBitmapResource(const char* name, const unsigned char* data, std::size_t size) {
    if (name == nullptr || data == nullptr) {
        return;
    }
    // A name registered again, in whatever ASCII case, replaces the earlier entry.
    resources::Bitmaps()[resources::Folded(name)] = resources::EmbeddedBitmap{data, size};
}

void RegisterMirroredBitmapResource(const char* name, const unsigned char* data, std::size_t size,
                                    std::size_t file_size) {
    // The files made again, for the life of the program like the embedded bytes.
    static std::forward_list<std::vector<std::uint8_t>> files;
    if (name == nullptr || data == nullptr) {
        return;
    }
    // List nodes stay put as others are added, so the registered pointer into this vector remains
    // valid.
    std::vector<std::uint8_t>& file = files.emplace_front();
    if (!resources::UnmirrorBitmap(data, size, file_size, file)) {
        files.pop_front();
        return;
    }
    RegisterBitmapResource(name, file.data(), file.size());
}

}  // namespace w32layer
