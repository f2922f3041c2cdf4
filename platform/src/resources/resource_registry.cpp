/*
 * Keeps one process-wide map from upper-cased name to embedded bitmap; registering and finding
 * both fold the name first, so they meet whatever case each was given.
 */
#include "resources/resource_registry.h"

#include <map>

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
    return found == bitmaps.end() ? nullptr : &found->second;
}

}  // namespace w32layer::resources

namespace w32layer {

void RegisterBitmapResource(const char* name, const unsigned char* data, std::size_t size) {
    if (name == nullptr || data == nullptr) {
        return;
    }
    // A repeated name overwrites the entry in place. The entry holds the caller's pointer, not a
    // copy, so the bytes must outlive it.
    resources::Bitmaps()[resources::Folded(name)] = resources::EmbeddedBitmap{data, size};
}

}  // namespace w32layer
