// The check after fontconfig's scan: a cache written by this start that
// misses a font of its folder is removed, any other cache is left alone.
#include "case_name.h"
#include "font_fixture.h"

#include "fonts/cache_guard.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    std::vector<const char*> scanned;  // font files in the folder when the cache is written
    std::vector<const char*> added;    // files put there afterwards
    bool writtenBefore;                // the cache is older than the start
    bool dropped;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// "dejavu" files are copies of DejaVu Sans, "broken" ones half of it, any
// other name a text file.
void Put(const fs::path& folder, const std::string& name) {
    if (name.find("dejavu") == 0) {
        fs::copy_file(DEJAVU_SANS_TTF, folder / name);
    } else if (name.find("broken") == 0) {
        fs::copy_file(DEJAVU_SANS_TTF, folder / name);
        fs::resize_file(folder / name, fs::file_size(folder / name) / 2);
    } else {
        WriteFile(folder / name, "not a font\n");
    }
}

const Case kCases[] = {
    {"every font listed", {"dejavu-a.ttf", "dejavu-b.ttf"}, {}, false, false},
    {"a font the scan did not list", {"dejavu-a.ttf"}, {"dejavu-b.ttf"}, false, true},
    {"no font listed of two", {}, {"dejavu-a.ttf", "dejavu-b.ttf"}, false, true},
    {"only files that are no fonts unlisted",
     {"dejavu-a.ttf", "fonts.dir", "README"},
     {},
     false,
     false},
    // Could be a font that memory was short for; a rescan costs little.
    {"a font file FreeType cannot open", {"dejavu-a.ttf", "broken.ttf"}, {}, false, true},
    {"an older cache missing a font is not this start's",
     {"dejavu-a.ttf"},
     {"dejavu-b.ttf"},
     true,
     false},
};

class FontCacheGuard : public testing::TestWithParam<Case> {};

TEST_P(FontCacheGuard, RemovesOnlyAShortCacheOfThisStart) {
    const Case& c = GetParam();
    DateFontCachesTruly();
    const fs::path root = FreshFolder("cache_guard");
    const fs::path fonts = root / "fonts";
    const fs::path caches = root / "cache";
    fs::create_directories(fonts);
    for (const char* name : c.scanned) {
        Put(fonts, name);
    }
    const fs::path conf = root / "fonts.conf";
    WriteFile(conf, "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + fonts.string() +
                        "</dir>\n  <cachedir>" + caches.string() + "</cachedir>\n</fontconfig>\n");
    FcConfig* config = FcConfigCreate();
    ASSERT_TRUE(
        FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue));
    const std::time_t started = std::time(nullptr) + (c.writtenBefore ? 3600 : 0);
    ASSERT_TRUE(FcConfigBuildFonts(config));
    for (const char* name : c.added) {
        Put(fonts, name);
    }
    const auto cacheFiles = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(caches)) {
            count += entry.path().filename().string().find(".cache-") != std::string::npos;
        }
        return count;
    };
    ASSERT_EQ(cacheFiles(), 1);

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(w32layer::fonts::DropShortCaches(config, library, started), c.dropped ? 1 : 0);
    EXPECT_EQ(cacheFiles(), c.dropped ? 0 : 1);
    FT_Done_FreeType(library);
    FcConfigDestroy(config);
}

INSTANTIATE_TEST_SUITE_P(Caches, FontCacheGuard, testing::ValuesIn(kCases),
                         [](const auto& test) { return CaseName(test.param.name); });

}  // namespace
