// Which scale a desktop's settings ask for, how an XSETTINGS property is read,
// and the largest scale at which a window fits a work area.
#include "backend/sdl2/desktop_scale.h"
#include "shared/device_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using w32layer::DeviceScale;
using w32layer::backend::DpiFromResources;
using w32layer::backend::DpiFromXsettings;
using w32layer::backend::FittingScale;
using w32layer::backend::ScaleFromSettings;

// A null gdkScale means the variable is unset, and a DPI of 0 means that source gave none.
struct SettingsCase {
    const char* gdkScale;
    double xsettingsDpi, resourceDpi;
    double scale;
};

TEST(DesktopScale, GdkScaleFirstThenXsettingsThenTheResource) {
    // A DPI becomes a scale by dividing by 96, so 144 gives 1.5, and the result is held within 1.0
    // to 4.0: 72 gives 1.0 and 960 gives 4.0. A whole GDK_SCALE of at least 1 wins even when it is
    // the smaller, as "1" does over 192 DPI. Empty, "0" and "junk" fall through to the next
    // source.
    const SettingsCase cases[] = {
        {nullptr, 0, 0, 1.0},   {nullptr, 0, 96, 1.0},   {nullptr, 0, 144, 1.5},
        {nullptr, 0, 192, 2.0}, {nullptr, 0, 120, 1.25}, {nullptr, 144, 192, 1.5},
        {"2", 144, 120, 2.0},   {"3", 0, 0, 3.0},        {"1", 192, 192, 1.0},
        {"", 0, 144, 1.5},      {"1.5", 0, 144, 1.5},    {"0", 120, 0, 1.25},
        {"junk", 0, 0, 1.0},    {nullptr, 0, 72, 1.0},   {nullptr, 0, 960, 4.0},
        {"9", 0, 0, 4.0},
    };
    for (const SettingsCase& c : cases) {
        // The null check matters here, since appending a null char pointer to a std::string is
        // undefined.
        SCOPED_TRACE(std::string("GDK_SCALE ") + (c.gdkScale ? c.gdkScale : "unset") +
                     ", XSETTINGS " + std::to_string(c.xsettingsDpi) + ", Xft.dpi " +
                     std::to_string(c.resourceDpi));
        EXPECT_DOUBLE_EQ(ScaleFromSettings(c.gdkScale, c.xsettingsDpi, c.resourceDpi), c.scale);
    }
}

TEST(DesktopScale, ResourceDpiIsReadFromItsOwnLineOnly) {
    EXPECT_EQ(DpiFromResources(nullptr), 0);
    EXPECT_EQ(DpiFromResources("Xft.dpi:\t144\n"), 144);
    EXPECT_EQ(DpiFromResources("*background: grey\nXft.dpi:  192\nXft.hinting: 1\n"), 192);
    // The name must start its line, so a longer resource name that merely ends in Xft.dpi does not
    // count.
    EXPECT_EQ(DpiFromResources("Emacs.Xft.dpi:\t200\n"), 0);
    EXPECT_EQ(DpiFromResources("Xft.antialias: 1\n"), 0);
}

// An _XSETTINGS_SETTINGS property as a settings manager writes it.
class Settings {
  public:
    // The header takes 12 bytes: the byte-order mark with three unused bytes, the serial, then the
    // count at offset 8, which Head rewrites.
    explicit Settings(bool msbFirst) : msb_(msbFirst) {
        bytes_ = {static_cast<unsigned char>(msbFirst ? 1 : 0), 0, 0, 0};
        Card32(7);  // serial
        Card32(0);  // count, set as settings are added
    }
    void Integer(const std::string& name, std::int32_t value) {
        Head(0, name);
        Card32(static_cast<std::uint32_t>(value));
    }
    void String(const std::string& name, const std::string& value) {
        Head(1, name);
        Card32(static_cast<std::uint32_t>(value.size()));
        Padded(value);
    }
    // The value is eight bytes with no length before it, so a reader has to know the size from the
    // type to reach the settings that follow.
    void Colour(const std::string& name) {
        Head(2, name);
        for (int i = 0; i < 8; ++i) {
            bytes_.push_back(0x7F);
        }
    }
    std::vector<unsigned char> bytes_;

  private:
    // Writes what every setting starts with; the caller must append the value straight after. For
    // "Xft/DPI" that is 4 bytes of type and length, 7 of name, 1 of padding and 4 of serial.
    void Head(unsigned char type, const std::string& name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        Card16(static_cast<std::uint16_t>(name.size()));
        Padded(name);
        Card32(3);  // last-change serial
        ++count_;
        Store32(8, count_);
    }
    // Padding is measured from the start of the buffer, which works because the header and every
    // finished setting end on a multiple of four.
    void Padded(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        while (bytes_.size() % 4 != 0) {
            bytes_.push_back(0);
        }
    }
    void Card16(std::uint16_t value) {
        bytes_.push_back(static_cast<unsigned char>(msb_ ? value >> 8 : value & 0xFF));
        bytes_.push_back(static_cast<unsigned char>(msb_ ? value & 0xFF : value >> 8));
    }
    void Card32(std::uint32_t value) {
        bytes_.resize(bytes_.size() + 4);
        Store32(bytes_.size() - 4, value);
    }
    // Overwrites four bytes that must already exist. The value 7 becomes 00 00 00 07 with msb_ set
    // and 07 00 00 00 without.
    void Store32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            const int shift = msb_ ? 24 - 8 * i : 8 * i;
            bytes_[at + static_cast<std::size_t>(i)] =
                static_cast<unsigned char>((value >> shift) & 0xFF);
        }
    }
    bool msb_;
    std::uint32_t count_ = 0;
};

TEST(DesktopScale, XsettingsDpiIsFoundAmongOtherSettingsInEitherByteOrder) {
    for (bool msb : {false, true}) {
        SCOPED_TRACE(msb ? "MSB first" : "LSB first");
        Settings settings(msb);
        settings.String("Net/ThemeName", "Greybird");
        settings.Colour("Gtk/Colour");
        settings.Integer("Xft/Antialias", 1);
        // The setting holds 1024ths of a DPI. It goes last so that the reader must step over all
        // the other types, and so that shortening the property damages this value.
        settings.Integer("Xft/DPI", 144 * 1024);
        const auto& bytes = settings.bytes_;
        EXPECT_DOUBLE_EQ(DpiFromXsettings(bytes.data(), bytes.size()), 144.0);
        // Cut anywhere before the value's end: no DPI, and nothing read past the end.
        for (std::size_t size = 0; size + 1 < bytes.size(); ++size) {
            // A copy holding just the cut bytes, so that a read beyond the given size leaves the
            // vector instead of landing on the rest of the property.
            const std::vector<unsigned char> cut(bytes.begin(),
                                                 bytes.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_EQ(DpiFromXsettings(cut.data(), cut.size()), 0) << "cut to " << size;
        }
    }
    Settings none(false);
    // Taken as unsigned, these bits would come out as a DPI of about four million.
    none.Integer("Xft/DPI", -1);  // unset, as managers write it
    EXPECT_EQ(DpiFromXsettings(none.bytes_.data(), none.bytes_.size()), 0);
    Settings other(false);
    // With its padding "Xft/DPI" also fills eight bytes, so only the length and the last byte tell
    // the two names apart.
    other.Integer("Xft/DPIx", 192 * 1024);
    EXPECT_EQ(DpiFromXsettings(other.bytes_.data(), other.bytes_.size()), 0);
}

struct FitCase {
    double asked;
    int areaWidth, areaHeight;
    double scale;
};

TEST(DesktopScale, AWindowTooLargeForTheAreaGetsTheLargestScaleThatFits) {
    // The game's client area with Windows' frame around it.
    const FitCase cases[] = {
        {2.0, 2560, 1600, 2.0}, {2.0, 1280, 1024, 1.61}, {1.5, 1280, 1024, 1.5},
        {2.0, 1024, 768, 1.28}, {3.0, 1920, 1080, 2.36}, {2.0, 800, 600, 1.0},
        {1.0, 640, 480, 1.0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " on " + std::to_string(c.areaWidth) + " x " +
                     std::to_string(c.areaHeight));
        // The client area is 784 x 441, and the frame's 16 and 39 are added unscaled. On 1280 x
        // 1024 the width decides: (1280 - 16) / 784 is 1.612, cut down to 1.61.
        const double scale = FittingScale(c.asked, 784, 441, 16, 39, c.areaWidth, c.areaHeight);
        EXPECT_DOUBLE_EQ(scale, c.scale);
        // At 1.0 the window may still be too large, as on 640 x 480, because the scale never goes
        // below that.
        if (scale > 1.0) {
            const DeviceScale device{scale};
            EXPECT_LE(device.Edge(784) + 16, c.areaWidth);
            EXPECT_LE(device.Edge(441) + 39, c.areaHeight);
            const DeviceScale larger{scale + 0.01};
            // One hundredth more must overflow a side, but only where the area forced the scale
            // down; 2.0 on 2560 x 1600 has room to spare.
            if (scale < c.asked) {
                EXPECT_TRUE(larger.Edge(784) + 16 > c.areaWidth ||
                            larger.Edge(441) + 39 > c.areaHeight);
            }
        }
    }
}

TEST(DesktopScale, DevicePixelsMapBackToTheClientPixelWhoseSpanHoldsThem) {
    for (double factor : {1.0, 1.25, 1.5, 1.61, 2.0, 2.35, 3.0, 4.0}) {
        const DeviceScale scale{factor};
        // Starting below zero catches rounding toward zero: at 2.0, device pixel -1 belongs to
        // client pixel -1, yet truncating -0.5 would give 0.
        for (long long x = -5; x < 900; ++x) {
            for (long long d = scale.Edge(x); d < scale.Edge(x + 1); ++d) {
                ASSERT_EQ(scale.ToClient(d), x) << "device " << d << " at " << factor;
            }
        }
    }
}

}  // namespace
