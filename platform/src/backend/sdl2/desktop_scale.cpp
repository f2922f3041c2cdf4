/*
 * Reduces desktop settings to one scale factor and shrinks a factor until a window fits its area.
 * Both DPI parsers return 0 when they find nothing usable, and ScaleFromSettings relies on that to
 * fall through to its next source. FittingScale then takes any scale together with the window's
 * measurements. Nothing is kept between calls.
 */
#include "backend/sdl2/desktop_scale.h"

#include "shared/device_scale.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace w32layer::backend {

double DpiFromResources(const char* resources) {
    if (resources == nullptr) {
        return 0;
    }
    const std::string text = resources;
    const std::string key = "Xft.dpi:";
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        // The key counts only at the start of a line, so a longer resource name that merely ends
        // in it is passed over. strtod skips the blanks before the number and gives 0 if there is
        // none.
        if (at == 0 || text[at - 1] == '\n') {
            return std::strtod(text.c_str() + at + key.size(), nullptr);
        }
        at += key.size();
    }
    return 0;
}

namespace {

// The XSETTINGS wire format: a byte order, a serial, a count, then each
// setting as type, name and last-change serial before its value.
class Reader {
  public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    bool Skip(std::size_t n) {
        // Comparing with what remains, instead of adding n to at_, cannot overflow, because at_
        // never exceeds size_.
        if (size_ - at_ < n) {
            return false;
        }
        at_ += n;
        return true;
    }
    bool Card(int bytes, std::uint32_t& out) {
        if (size_ - at_ < static_cast<std::size_t>(bytes)) {
            return false;
        }
        out = 0;
        for (int i = 0; i < bytes; ++i) {
            // Takes the most significant byte first in either order: the bytes 01 00 give 1 when
            // msbFirst is false and 256 when it is true.
            const std::uint32_t byte = data_[at_ + (msbFirst ? i : bytes - 1 - i)];
            out = (out << 8) | byte;
        }
        at_ += static_cast<std::size_t>(bytes);
        return true;
    }
    const unsigned char* Here() const { return data_ + at_; }
    bool msbFirst = false;

  private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Rounds up to a multiple of 4, the alignment of names and strings in this format: 5 becomes 8,
// and 8 stays 8.
std::size_t Padded(std::size_t n) {
    return (n + 3) & ~static_cast<std::size_t>(3);
}

}  // namespace

double DpiFromXsettings(const unsigned char* data, std::size_t size) {
    // The fixed header takes 12 bytes: byte order with padding, serial and count, 4 each.
    if (data == nullptr || size < 12) {
        return 0;
    }
    Reader in(data, size);
    in.msbFirst = data[0] == 1;
    std::uint32_t serial = 0, count = 0;
    if (!in.Skip(4) || !in.Card(4, serial) || !in.Card(4, count)) {
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0, nameLength = 0, changed = 0;
        if (!in.Card(1, type) || !in.Skip(1) || !in.Card(2, nameLength)) {
            return 0;
        }
        // Kept before Skip moves past the name, but read only once Skip has shown that those bytes
        // lie within the data.
        const char* nameStart = reinterpret_cast<const char*>(in.Here());
        if (!in.Skip(Padded(nameLength)) || !in.Card(4, changed)) {
            return 0;
        }
        const std::string name(nameStart, nameLength);
        std::uint32_t value = 0;
        switch (type) {
            case 0:  // integer
                if (!in.Card(4, value)) {
                    return 0;
                }
                if (name == "Xft/DPI") {
                    // Read as signed, so a negative setting counts as absent. 147456 / 1024 gives
                    // 144 DPI.
                    const auto dpi = static_cast<std::int32_t>(value);
                    return dpi > 0 ? dpi / 1024.0 : 0;
                }
                break;
            case 1:  // string
                if (!in.Card(4, value) || !in.Skip(Padded(value))) {
                    return 0;
                }
                break;
            case 2:  // colour: four 16-bit channels
                if (!in.Skip(8)) {
                    return 0;
                }
                break;
            // The length of an unknown type's value is unknown too, so the next setting cannot be
            // found.
            default:
                return 0;
        }
    }
    return 0;
}

double ScaleFromSettings(const char* gdkScale, double xsettingsDpi, double resourceDpi) {
    if (gdkScale != nullptr && *gdkScale != '\0') {
        char* end = nullptr;
        const long whole = std::strtol(gdkScale, &end, 10);
        // The whole string must be a number: "2" is taken, while "1.5" stops at the point and
        // falls through to the DPI values.
        if (*end == '\0' && whole >= 1) {
            return ClampScale(static_cast<double>(whole));
        }
    }
    for (double dpi : {xsettingsDpi, resourceDpi}) {
        if (dpi > 0) {
            // 144 DPI gives 1.5.
            return ClampScale(dpi / 96.0);
        }
    }
    return 1.0;
}

double FittingScale(double scale, int clientWidth, int clientHeight, int frameWidth,
                    int frameHeight, int areaWidth, int areaHeight) {
    scale = ClampScale(scale);
    if (clientWidth <= 0 || clientHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) {
        return scale;
    }
    auto fits = [&](double s) {
        const DeviceScale device{s};
        return device.Edge(clientWidth) + frameWidth <= areaWidth &&
               device.Edge(clientHeight) + frameHeight <= areaHeight;
    };
    if (fits(scale)) {
        return scale;
    }
    // In hundredths, so the factor stays a plain number a user would pick.
    for (int hundredths = static_cast<int>(scale * 100); hundredths > 100; --hundredths) {
        // From 1.5 this tries 1.50, 1.49 and so on down to 1.01. The conversion to int truncates,
        // so no candidate is larger than the scale asked for.
        if (fits(hundredths / 100.0)) {
            return hundredths / 100.0;
        }
    }
    // Returned even if the window does not fit at 1 either.
    return 1.0;
}

}  // namespace w32layer::backend
