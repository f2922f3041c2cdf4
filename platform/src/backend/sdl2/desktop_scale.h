// The scale a desktop asks of programs that know nothing of DPI, from the
// settings desktops publish, and the largest scale at which a window fits a
// work area. Plain functions of their inputs; the SDL2 backend reads the inputs.
#pragma once

#include <cstddef>

namespace w32layer::backend {

// "Xft.dpi:\t144" in an X resource database string; 0 when absent.
double DpiFromResources(const char* resources);

// The Xft/DPI integer (in 1024ths of a DPI) of an _XSETTINGS_SETTINGS
// property, divided out; 0 when absent or when the data is malformed.
double DpiFromXsettings(const unsigned char* data, std::size_t size);

// GDK_SCALE (a whole number) first, then the XSETTINGS DPI, then the resource
// DPI, each as 96 DPI = 1; 1 when none is set. Clamped to 1..4.
double ScaleFromSettings(const char* gdkScale, double xsettingsDpi, double resourceDpi);

// The largest scale, no larger than `scale` and never below 1, at which a
// client area with this frame around it fits an area of this size whole.
double FittingScale(double scale, int clientWidth, int clientHeight, int frameWidth,
                    int frameHeight, int areaWidth, int areaHeight);

}  // namespace w32layer::backend
