// A truncated font first in fontconfig's list: the next font that opens draws
// the text, and nothing is said about missing fonts.
#include "canvas.h"
#include "font_fixture.h"

#include "fonts/font_face.h"
#include "shared/text_encoding.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

namespace {

const COLORREF kGround = RGB(0, 128, 0);

class BrokenFirstFont : public testing::Test {
  protected:
    // A copy of DejaVu Sans that fontconfig lists while whole, then cut in
    // half behind its back, as a damaged file under a valid cache looks. The
    // configuration sends unknown names to DejaVu Sans, as Debian's does, and
    // keeps the system's own DejaVu Sans faces out so the copy is the one.
    static void SetUpTestSuite() {
        DateFontCachesTruly();
        const auto folder = FreshFolder("broken_font");
        const auto fonts = folder / "fonts";
        std::filesystem::create_directories(fonts);
        broken_ = fonts / "DejaVuSans.ttf";
        std::filesystem::copy_file(DEJAVU_SANS_TTF, broken_);
        const std::filesystem::path real = std::filesystem::path(DEJAVU_SANS_TTF).parent_path();
        const auto conf = folder / "fonts.conf";
        std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
        text += "  <dir>" + fonts.string() + "</dir>\n";
        text += "  <dir>" + real.string() + "</dir>\n";
        text += "  <cachedir>" + (folder / "cache").string() + "</cachedir>\n";
        text += "  <selectfont><rejectfont><glob>" + (real / "DejaVuSans*").string() +
                "</glob></rejectfont></selectfont>\n";
        text +=
            "  <match target=\"pattern\"><edit name=\"family\" mode=\"append_last\">"
            "<string>DejaVu Sans</string></edit></match>\n";
        text += "</fontconfig>\n";
        WriteFile(conf, text);
        // A configuration of its own writes the caches and is dropped; the
        // process's default configuration is made later, from those caches.
        FcConfig* scan = FcConfigCreate();
        FcConfigParseAndLoad(scan, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue);
        FcConfigBuildFonts(scan);
        FcConfigDestroy(scan);
        std::filesystem::resize_file(broken_, std::filesystem::file_size(broken_) / 2);
        UseFontconfigFile(conf);
    }
    static std::filesystem::path broken_;
};

std::filesystem::path BrokenFirstFont::broken_;

// What fontconfig's best match is for the game's request.
std::string BestMatchForTheGame() {
    FcPattern* pattern = FcPatternCreate();
    const std::string family = w32layer::ToUtf8(kGameFace, 7);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, w32layer::fonts::FontconfigWeight(FW_LIGHT));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    return file;
}

TEST_F(BrokenFirstFont, IsFontconfigsFirstChoiceAndFreeTypeCannotOpenIt) {
    EXPECT_EQ(BestMatchForTheGame(), broken_.string());
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    EXPECT_NE(FT_New_Face(library, broken_.c_str(), 0, &face), 0);
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

TEST_F(BrokenFirstFont, TheNextFontDrawsTheScore) {
    StderrCapture captured(broken_.parent_path().parent_path() / "stderr.txt");
    HFONT font = CreateGameFont();
    ASSERT_NE(font, nullptr);
    Canvas canvas(200, 80, kGround);
    SelectObject(canvas.dc(), font);
    SetTextColor(canvas.dc(), RGB(255, 255, 255));
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT rect{0, 0, 200, 80};
    const int height = DrawTextW(canvas.dc(), L"2 : 2", -1, &rect, DT_CENTER);
    EXPECT_GT(height, 40);
    EXPECT_LE(height, 50);
    EXPECT_GT(canvas.Inked(), 100);
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(Count(captured.Stop(), "fonts-dejavu-core"), 0);
}

}  // namespace
