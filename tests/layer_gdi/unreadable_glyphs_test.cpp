// A font whose tables are whole but whose glyph data is garbage: it opens,
// draws nothing, and the user is told so once, not at every text.
#include "canvas.h"
#include "font_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const COLORREF kGround = RGB(0, 128, 0);

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// DejaVu Sans with every byte of its 'glyf' table set to 0x7F: each glyph
// then claims 32639 contours, which FreeType refuses.
std::string FontWithGarbledGlyphs() {
    std::ifstream in(DEJAVU_SANS_TTF, std::ios::binary);
    std::string font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t tables =
        static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (font.compare(record, 4, "glyf") == 0) {
            const std::uint32_t offset = BigEndian(font, record + 8);
            const std::uint32_t length = BigEndian(font, record + 12);
            font.replace(offset, length, length, '\x7F');
            return font;
        }
    }
    return {};
}

class UnreadableGlyphs : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = FreshFolder("unreadable_glyphs");
        const auto fonts = folder_ / "fonts";
        std::filesystem::create_directories(fonts);
        const std::string font = FontWithGarbledGlyphs();
        ASSERT_FALSE(font.empty());
        WriteFile(fonts / "Garbled.ttf", font);
        WriteFile(folder_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" +
                                              fonts.string() + "</dir>\n  <cachedir>" +
                                              (folder_ / "cache").string() +
                                              "</cachedir>\n</fontconfig>\n");
        UseFontconfigFile(folder_ / "fonts.conf");
    }
    static std::filesystem::path folder_;
};

std::filesystem::path UnreadableGlyphs::folder_;

TEST_F(UnreadableGlyphs, TheFontOpensDrawsNothingAndIsReportedOnce) {
    StderrCapture captured(folder_ / "stderr.txt");
    HFONT font = CreateGameFont();
    ASSERT_NE(font, nullptr);
    Canvas canvas(200, 80, kGround);
    SelectObject(canvas.dc(), font);
    SetTextColor(canvas.dc(), RGB(255, 255, 255));
    SetBkMode(canvas.dc(), TRANSPARENT);
    // Two frames' worth of text, as the score is drawn again and again.
    for (const wchar_t* text : {L"2 : 2", L"3 : 1", L"2 : 2"}) {
        RECT rect{0, 0, 200, 80};
        EXPECT_GT(DrawTextW(canvas.dc(), text, -1, &rect, DT_CENTER), 0);
    }
    EXPECT_EQ(canvas.Inked(), 0);
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(font));
    const std::string said = captured.Stop();
    EXPECT_EQ(Count(said, "Garbled.ttf"), 1) << said;
    EXPECT_EQ(Count(said, "\n"), 1) << said;
}

}  // namespace
