// LoadBitmapW of the bitmaps that data/test.rc embeds with win32_layer_embed_resources.
#include "canvas.h"
#include "colour_check.h"
#include "resources/resource_registry.h"

#include <win32_layer/gdi_stats.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// data/tiny.bmp, 3 x 2, rows top to bottom.
const COLORREF kTiny[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                              {RGB(10, 20, 30), RGB(200, 100, 50), RGB(255, 255, 255)}};

// Copies the bitmap through a memory DC onto a green canvas and compares each pixel with kTiny. A
// failed ASSERT here returns from this helper only, so the calling test goes on.
void ExpectTinyPicture(HBITMAP bitmap) {
    ASSERT_NE(bitmap, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(source, bitmap), nullptr);
    // The 3 x 2 picture lands on columns 1 to 3 and rows 1 to 2, which leaves a one-pixel green
    // border on every side.
    Canvas canvas(5, 4, RGB(0, 128, 0));
    BitBlt(canvas.dc(), 1, 1, 3, 2, source, 0, 0, SRCCOPY);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_COLOUR(canvas.At(x + 1, y + 1), kTiny[y][x]) << x << "," << y;
        }
    }
    // These corners touch the picture's first and last pixels diagonally, so a copy that is too
    // large or shifted that way would show here.
    EXPECT_COLOUR(canvas.At(0, 0), RGB(0, 128, 0));
    EXPECT_COLOUR(canvas.At(4, 3), RGB(0, 128, 0));
    // The DC must go first: GDI does not delete a bitmap that is still selected into one, and the
    // callers delete theirs next.
    DeleteDC(source);
}

TEST(LoadBitmapW, FindsAnEmbeddedBitmapInAnyLetterCase) {
    for (LPCWSTR name : {L"tiny", L"TINY", L"TiNy"}) {
        HBITMAP bitmap = LoadBitmapW(nullptr, name);
        ExpectTinyPicture(bitmap);
        // Zeroed, so that a GetObjectW that fills nothing fails the size checks below.
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 3);
        EXPECT_EQ(info.bmHeight, 2);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST(LoadBitmapW, FindsANumericIdByMakeIntResource) {
    // The id travels in the pointer value itself; there is no string behind it to read.
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(101));
    ExpectTinyPicture(bitmap);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(102)), nullptr);
}

TEST(LoadBitmapW, UnknownNamesAndOtherResourceKindsGiveNull) {
    EXPECT_EQ(LoadBitmapW(nullptr, L"ICO1"), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, L"Tiny_Icon"), nullptr);  // an ICON line, not a BITMAP
    // A prefix of "tiny": the whole name has to match.
    EXPECT_EQ(LoadBitmapW(nullptr, L"tin"), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, L""), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, nullptr), nullptr);
}

TEST(LoadBitmapW, ABrokenEmbeddedFileGivesNull) {
    const auto before = w32layer::LiveGdiObjects();
    EXPECT_EQ(LoadBitmapW(nullptr, L"truncated"), nullptr);
    // Equal counts show that the refused load left no GDI object behind.
    EXPECT_EQ(w32layer::LiveGdiObjects(), before);
}

TEST(LoadBitmapW, ResourceBitmapsAreCountedApartFromCreatedOnes) {
    const auto before = w32layer::LiveGdiObjects();
    HBITMAP bitmap = LoadBitmapW(nullptr, L"tiny");
    const auto during = w32layer::LiveGdiObjects();
    EXPECT_EQ(during.bitmaps, before.bitmaps);
    // A loaded bitmap raises resourceBitmaps alone, and deleting it must bring every count back to
    // where it was.
    EXPECT_EQ(during.resourceBitmaps, before.resourceBitmaps + 1);
    DeleteObject(bitmap);
    EXPECT_EQ(w32layer::LiveGdiObjects(), before);
}

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
// vector, which the caller has to check for.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Embedded COMPACT, 24-bit pictures of up to 256 colours go in a mirrored form,
// the rest as they are: the registry must give back the file either way.
TEST(EmbeddedBitmaps, AreTheirFilesByteForByte) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"tiny", "tiny.bmp"},
                 {"truncated", "truncated.bmp"},
                 {"mirror", "mirror.bmp"},
                 {"colourful", "colourful.bmp"},
                 {"disc", "../../../res/ico2.bmp"},
                 {"disc@2x", "../../../res/ico2@2x.bmp"},
                 {"disc@3x", "../../../res/ico2@3x.bmp"}};
    for (const auto& c : cases) {
        const auto file = FileBytes(std::string(TEST_BITMAP_DIR) + "/" + c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        // The lookup returns stored bytes without judging them as a picture: "truncated" is found
        // here, although LoadBitmapW gives null for it.
        const auto* bitmap = w32layer::resources::FindBitmap(c.name);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(std::vector<std::uint8_t>(bitmap->data, bitmap->data + bitmap->size), file)
            << c.name;
    }
}

// The mirrored form of a 2 x 1 picture: the header, then XORed with 0x5a the
// count of colours less one in two bytes, one colour, the left pixel in it,
// no differing pixels and two bytes of padding; then one spare byte.
constexpr std::size_t kTwoByOneForm = 64;
// Header numbers are little-endian and below 256, so setting the low byte is enough: pixels start
// at 54, the info header has 40 bytes, and the picture is 2 x 1 at 24 bits. The spare last byte
// stays zero.
std::array<unsigned char, kTwoByOneForm + 1> MirroredTwoByOne() {
    std::array<unsigned char, kTwoByOneForm + 1> form{};
    form[0] = 'B';
    form[1] = 'M';
    form[10] = 54;
    form[14] = 40;
    form[18] = 2;
    form[22] = 1;
    form[26] = 1;
    form[28] = 24;
    // Ten bytes from offset 54 fill the form up to its 64. The colour count is at 54 and 55, the
    // colour at 56 to 58, the left pixel's index at 59.
    const unsigned char rest[] = {0, 0, 10, 20, 30, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < sizeof rest; ++i) {
        form[54 + i] = static_cast<unsigned char>(rest[i] ^ 0x5a);
    }
    return form;
}

TEST(EmbeddedBitmaps, AMirroredFormIsMadeWholeOrNotAtAll) {
    const auto good = MirroredTwoByOne();
    // The restored file has 62 bytes: 54 of header and one row of 2 x 3 = 6 bytes, padded to a
    // multiple of four, 8.
    w32layer::RegisterMirroredBitmapResource("two", good.data(), kTwoByOneForm, 62);
    const auto* two = w32layer::resources::FindBitmap("two");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->size, 62u);
    EXPECT_EQ(std::vector<std::uint8_t>(two->data + 54, two->data + 62),
              (std::vector<std::uint8_t>{10, 20, 30, 10, 20, 30, 0, 0}));

    // Each row breaks one thing. Bytes from 54 on are given XORed, the width at 18 plain. A count
    // byte of 255 means 256 colours, or 768 bytes, where only ten follow the header; a high byte
    // of 1 means 257.
    const struct {
        const char* name;
        std::size_t formSize;
        std::size_t fileSize;
        std::size_t changed;  // a byte set to value, when below formSize
        unsigned char value;
    } broken[] = {{"shorter", kTwoByOneForm - 1, 62, kTwoByOneForm, 0},
                  {"longer", kTwoByOneForm + 1, 62, kTwoByOneForm, 0},
                  {"header-only", 20, 62, kTwoByOneForm, 0},
                  {"other-size", kTwoByOneForm, 66, kTwoByOneForm, 0},
                  {"more-colours-than-bytes", kTwoByOneForm, 62, 54, 255 ^ 0x5a},
                  {"more-colours-than-bytes-high", kTwoByOneForm, 62, 55, 1 ^ 0x5a},
                  {"colour-not-in-palette", kTwoByOneForm, 62, 59, 1 ^ 0x5a},
                  // Two differing pixels where the right half has one.
                  {"past-the-row", kTwoByOneForm, 62, 61, 2 ^ 0x5a},
                  {"no-width", kTwoByOneForm, 62, 18, 0}};
    for (const auto& b : broken) {
        // A fresh copy for each case, so that no earlier change carries over.
        auto form = good;
        // An offset of 64 means no change. Only "longer", with 65 bytes, gets past this test with
        // it, and it writes 0 over the spare byte that is 0 already.
        if (b.changed < b.formSize) {
            form[b.changed] = b.value;
        }
        w32layer::RegisterMirroredBitmapResource(b.name, form.data(), b.formSize, b.fileSize);
        // The names differ from case to case, so an entry found here could only come from the form
        // just refused.
        EXPECT_EQ(w32layer::resources::FindBitmap(b.name), nullptr) << b.name;
    }
}

}  // namespace
