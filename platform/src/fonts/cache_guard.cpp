// A font counts as missing from a cache when a file of its folder that the
// cache does not list opens in FreeType or starts as a font file does. The
// second test needs no memory: short of it, FreeType fails on every file, and
// says only that it knows no such format.
#include "fonts/cache_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace w32layer::fonts {

namespace {

// The files the cache lists; false when they cannot all be read.
bool ListedFiles(FcCache* cache, std::set<std::string>& files) {
    FcFontSet* set = FcCacheCopySet(cache);
    if (set == nullptr) {
        return false;
    }
    bool whole = true;
    try {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                files.insert(reinterpret_cast<const char*>(file));
            }
        }
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    FcFontSetDestroy(set);
    return whole;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The first bytes of the font formats fontconfig lists: TrueType and
// OpenType (and their collections and web forms), Type 1, PCF (also
// compressed), BDF.
bool StartsAsAFont(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[16] = {};
    const ssize_t got = read(fd, head, sizeof head);
    close(fd);
    if (got < 4) {
        return false;
    }
    const std::string_view start(head, static_cast<std::size_t>(got));
    for (std::string_view magic :
         {std::string_view("\0\1\0\0", 4), std::string_view("true"), std::string_view("typ1"),
          std::string_view("OTTO"), std::string_view("ttcf"), std::string_view("wOFF"),
          std::string_view("wOF2"), std::string_view("\x80\x01", 2),
          std::string_view("%!PS-AdobeFont"), std::string_view("%!FontType1"),
          std::string_view("\1fcp"), std::string_view("STARTFONT")}) {
        if (start.substr(0, magic.size()) == magic) {
            return true;
        }
    }
    return start.substr(0, 2) == "\x1f\x8b" && EndsWith(path, ".pcf.gz");
}

bool MayBeAFont(FT_Library library, const std::string& path) {
    if (StartsAsAFont(path)) {
        return true;
    }
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        return false;
    }
    FT_Done_Face(face);
    return true;
}

// Whether the folder holds a font the cache does not list.
bool MissesAFont(const std::string& folder, FcCache* cache, FT_Library library) {
    std::set<std::string> listed;
    if (!ListedFiles(cache, listed)) {
        return true;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (dir == nullptr) {
        return true;  // cannot be checked
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') {
            continue;  // ".", "..", and fontconfig's own .uuid
        }
        const std::string path = folder + "/" + entry->d_name;
        struct stat facts {};
        if (stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode) || listed.count(path) > 0) {
            continue;
        }
        if (MayBeAFont(library, path)) {
            return true;
        }
    }
    return false;
}

// A cache file this start wrote: kept when it lists every font of its
// folder, removed when it misses one or cannot be checked.
bool KeepCacheFile(const std::string& file, FT_Library library) {
    FcCache* cache = FcDirCacheLoadFile(reinterpret_cast<const FcChar8*>(file.c_str()), nullptr);
    if (cache == nullptr) {
        return false;
    }
    bool keep = false;
    try {
        keep = !MissesAFont(reinterpret_cast<const char*>(FcCacheDir(cache)), cache, library);
    } catch (const std::bad_alloc&) {
        keep = false;
    }
    FcDirCacheUnload(cache);
    return keep;
}

int CheckCacheFolder(const std::string& folder, FT_Library library, std::time_t since) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (dir == nullptr) {
        return 0;
    }
    int dropped = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strstr(entry->d_name, ".cache-") == nullptr) {
            continue;
        }
        const std::string file = folder + "/" + entry->d_name;
        struct stat facts {};
        if (stat(file.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_mtime < since) {
            continue;
        }
        if (!KeepCacheFile(file, library) && unlink(file.c_str()) == 0) {
            ++dropped;
        }
    }
    return dropped;
}

}  // namespace

int DropShortCaches(FcConfig* config, FT_Library library, std::time_t since) {
    FcStrList* folders = FcConfigGetCacheDirs(config);
    if (folders == nullptr) {
        return 0;
    }
    int dropped = 0;
    while (FcChar8* folder = FcStrListNext(folders)) {
        try {
            dropped += CheckCacheFolder(reinterpret_cast<const char*>(folder), library, since);
        } catch (const std::bad_alloc&) {
            // what was checked stays checked
        }
    }
    FcStrListDone(folders);
    return dropped;
}

}  // namespace w32layer::fonts
