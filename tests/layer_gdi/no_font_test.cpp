// With no font at all, text draws nothing, the program goes on, and stderr
// says once what is missing. One test: fontconfig is set up once per process.
#include "canvas.h"
#include "font_fixture.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

const COLORREF kGround = RGB(0, 128, 0);

TEST(NoFont, TextDrawsNothingAndStderrSaysSoOnce) {
    const auto folder = FreshFolder("no_font");
    WriteFile(folder / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    UseFontconfigFile(folder / "fonts.conf");

    StderrCapture captured(folder / "stderr.txt");
    // The game's frames: a font made once, then text drawn again and again,
    // on fresh DCs whose stock font has no face either.
    HFONT font = CreateGameFont();
    for (int frame = 0; frame < 5; ++frame) {
        Canvas canvas(200, 80, kGround);
        SelectObject(canvas.dc(), font);
        SetTextColor(canvas.dc(), RGB(255, 255, 255));
        SetBkMode(canvas.dc(), frame % 2 == 0 ? TRANSPARENT : OPAQUE);
        RECT rect{0, 0, 200, 80};
        EXPECT_EQ(DrawTextW(canvas.dc(), L"2 : 2", -1, &rect, DT_CENTER), 0) << frame;
        RECT calc{0, 0, 0, 0};
        EXPECT_EQ(DrawTextW(canvas.dc(), L"2", 1, &calc, DT_CALCRECT), 0) << frame;
        SIZE size{};
        EXPECT_FALSE(GetTextExtentPoint32W(canvas.dc(), L"2", 1, &size)) << frame;
        EXPECT_EQ(canvas.Inked(), 0) << frame;
    }
    HFONT other = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"DejaVu Sans");
    if (font != nullptr) {
        DeleteObject(font);
    }
    if (other != nullptr) {
        DeleteObject(other);
    }
    const std::string said = captured.Stop();

    // The configuration really held no font, so every request above failed.
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_TRUE(fonts == nullptr || fonts->nfont == 0);

    EXPECT_EQ(Count(said, "fonts-dejavu-core"), 1) << said;
    EXPECT_EQ(Count(said, "\n"), 1) << said;
    EXPECT_NE(said.find("score"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot be drawn"), std::string::npos) << said;
}

}  // namespace
