// Draws the game's pictures: the two disc bitmaps, a board square each
// (layout::kSquareSize), with a white cat's face for the human and a black one
// for the computer, and the same at 2x and 3x; the .exe's icons (a generic
// application) and the desktop menu's icon (a white cat on the board's green).
// Usage: draw_pictures <output directory>   (normally res/)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "image_files.h"
#include "picture_canvas.h"

namespace {

constexpr Rgba kBoardGreen{0, 128, 0, 255};
constexpr Rgba kEdgeGreen{13, 134, 13, 255};
// The cat is drawn in fiftieths of a disc's side, whatever size the disc is
// drawn at (a board square, layout::kSquareSize, times the screen's factor),
// and the icons place it in the same units.
constexpr double kCatUnits = 50;
constexpr int kSamples = 8;
// The menu icon's file name here; it is installed under the AppStream id.
constexpr const char* kIconName = "nekoflip";

// Both cats share one set of shapes and differ in these colours alone.
struct CatColours {
    Rgba face;
    Rgba outline;
    Rgba innerEar;
    Rgba eye;
    Rgba pupil;
    Rgba highlight;
    Rgba lines;  // nose, mouth and whiskers
};

Point Mirror(Point p) {
    return Point{kCatUnits - p.x, p.y};
}

// Lines shorter than a pixel wide need a soft rule to stay visible after
// averaging; half-width in picture pixels.
bool OnLine(double distance, double halfWidth) {
    return distance < halfWidth;
}

// Gives the colour at one point in disc units. Shapes are tested from back to front and each hit
// overwrites the colour, so the order of the tests is the stacking order. Distances are negative
// inside a shape. MenuIconSvg repeats these coordinates and thresholds, so a change here must be
// made there too.
Rgba ShadeCat(Point p, const CatColours& c) {
    Rgba colour = kBoardGreen;

    const Point earTip{12.5, 5.0};
    const Point earBase1{8.5, 23.0};
    const Point earBase2{23.0, 15.0};
    const double head = EllipseDistance(p, Point{25, 29}, 17.0, 14.5);
    const double leftEar = TriangleDistance(p, earBase1, earTip, earBase2);
    const double rightEar = TriangleDistance(p, Mirror(earBase1), Mirror(earTip), Mirror(earBase2));
    // The smallest of the distances belongs to the union of the shapes, so head and ears share one
    // outline with no lines where they overlap.
    const double face = std::min({head, leftEar, rightEar});

    // Whiskers first, so the face covers their inner ends.
    const double whiskers = std::min({
        SegmentDistance(p, Point{15, 32.5}, Point{2.5, 29.5}),
        SegmentDistance(p, Point{15, 34.5}, Point{2.0, 35.0}),
        SegmentDistance(p, Point{15.5, 36.5}, Point{3.5, 40.5}),
        SegmentDistance(p, Mirror(Point{15, 32.5}), Mirror(Point{2.5, 29.5})),
        SegmentDistance(p, Mirror(Point{15, 34.5}), Mirror(Point{2.0, 35.0})),
        SegmentDistance(p, Mirror(Point{15.5, 36.5}), Mirror(Point{3.5, 40.5})),
    });
    if (face > 0 && OnLine(whiskers, 0.6)) {
        colour = c.lines;
    }

    // The outline covers distances from -0.9 to 0.9, a band 1.8 units wide centred on the edge;
    // the next test paints over everything deeper than that.
    if (face < 0.9) {
        colour = c.outline;
    }
    if (face < -0.9) {
        // The features below are tested only inside the outline, which keeps them from spilling
        // over it.
        colour = c.face;

        const Point innerTip{13.5, 9.5};
        const Point innerBase1{11.5, 20.0};
        const Point innerBase2{20.0, 15.5};
        const double innerEar =
            std::min(TriangleDistance(p, innerBase1, innerTip, innerBase2),
                     TriangleDistance(p, Mirror(innerBase1), Mirror(innerTip), Mirror(innerBase2)));
        if (innerEar < 0) {
            colour = c.innerEar;
        }

        // Eye, pupil and highlight are stacked in that order, each smaller than the one before, so
        // reordering them would hide the smaller ones.
        const Point leftEye{18.0, 27.0};
        const Point rightEye = Mirror(leftEye);
        const double eyes =
            std::min(EllipseDistance(p, leftEye, 2.8, 3.5), EllipseDistance(p, rightEye, 2.8, 3.5));
        if (eyes < 0) {
            colour = c.eye;
        }
        const double pupils =
            std::min(EllipseDistance(p, leftEye, 1.5, 3.0), EllipseDistance(p, rightEye, 1.5, 3.0));
        if (pupils < 0) {
            colour = c.pupil;
        }
        // The highlight is shifted the same way in both eyes, not mirrored, as if lit from one
        // side: its centres are at x = 18.9 and 32.9 for eyes at 18 and 32.
        const double highlights =
            std::min(EllipseDistance(p, Point{leftEye.x + 0.9, leftEye.y - 1.4}, 0.9, 0.9),
                     EllipseDistance(p, Point{rightEye.x + 0.9, rightEye.y - 1.4}, 0.9, 0.9));
        if (highlights < 0) {
            colour = c.highlight;
        }

        const double nose =
            TriangleDistance(p, Point{22.8, 32.0}, Point{27.2, 32.0}, Point{25.0, 34.4});
        // A short stem from the nose, then two strokes curling up on each side. The stem starts at
        // y = 34.0, above the nose's tip at 34.4, so no gap shows between them.
        const double mouth = std::min({
            SegmentDistance(p, Point{25.0, 34.0}, Point{25.0, 36.0}),
            SegmentDistance(p, Point{25.0, 36.0}, Point{22.6, 38.0}),
            SegmentDistance(p, Point{22.6, 38.0}, Point{20.4, 37.0}),
            SegmentDistance(p, Point{25.0, 36.0}, Point{27.4, 38.0}),
            SegmentDistance(p, Point{27.4, 38.0}, Point{29.6, 37.0}),
        });
        // The outer whiskers were covered by the face, so their inner ends are drawn again here,
        // from the same starting points and slightly thinner (half-width 0.5 against 0.6).
        const double innerWhiskers = std::min({
            SegmentDistance(p, Point{15, 32.5}, Point{8, 31}),
            SegmentDistance(p, Point{15, 34.5}, Point{8, 34.8}),
            SegmentDistance(p, Point{15.5, 36.5}, Point{8, 38.5}),
            SegmentDistance(p, Mirror(Point{15, 32.5}), Mirror(Point{8, 31})),
            SegmentDistance(p, Mirror(Point{15, 34.5}), Mirror(Point{8, 34.8})),
            SegmentDistance(p, Mirror(Point{15.5, 36.5}), Mirror(Point{8, 38.5})),
        });
        if (nose < 0.2 || OnLine(mouth, 0.6) || OnLine(innerWhiskers, 0.5)) {
            colour = c.lines;
        }
    }
    return colour;
}

// The disc at `factor` times a square's size (1, 2 or 3), for screens drawn at
// that scale: the same face, drawn afresh, with an edge `factor` pixels wide.
Image DrawDisc(const CatColours& colours, int factor = 1) {
    const int size = layout::kSquareSize * factor;
    Image image = Render(size, size, kCatUnits / size, kSamples,
                         [&](Point p) { return ShadeCat(p, colours); });
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < factor; ++j) {
            image.At(i, j) = kEdgeGreen;
            image.At(i, size - 1 - j) = kEdgeGreen;
            image.At(j, i) = kEdgeGreen;
            image.At(size - 1 - j, i) = kEdgeGreen;
        }
    }
    return image;
}

// A generic application: a window with a blue title bar and a few lines of
// content, on a soft shadow. Drawn on a 256-unit square at any size.
Rgba ShadeApplication(Point p) {
    Rgba colour{0, 0, 0, 0};
    // Moving the sample point back by (6, 8) moves the shape forward, so the shadow is the
    // window's own box shifted 6 right and 8 down.
    const double shadow =
        RoundedBoxDistance(Point{p.x - 6, p.y - 8}, Point{20, 36}, Point{236, 228}, 18);
    if (shadow < 0) {
        // The shadow fades in from its edge: 2 units inside, alpha is 24, and from just under 6
        // units inwards it stays at 70.
        colour = Rgba{0, 0, 0, static_cast<std::uint8_t>(std::min(70.0, -shadow * 12))};
    }
    const double frame = RoundedBoxDistance(p, Point{20, 36}, Point{236, 228}, 18);
    if (frame < 0) {
        colour = Rgba{38, 58, 96, 255};
    }
    // What lies deeper than the 8-unit frame is the title bar down to y = 84 and the page below
    // it. The buttons reach from y = 52 to 68, so they stay within the bar.
    if (frame < -8) {
        colour = p.y < 84 ? Rgba{58, 122, 214, 255} : Rgba{248, 248, 250, 255};
        for (double buttonX : {186.0, 210.0}) {
            if (EllipseDistance(p, Point{buttonX, 60}, 8, 8) < 0) {
                colour = Rgba{235, 240, 250, 255};
            }
        }
        // Three bars of unequal length stand for lines of text.
        const double content = std::min({
            RoundedBoxDistance(p, Point{52, 108}, Point{204, 124}, 6),
            RoundedBoxDistance(p, Point{52, 140}, Point{172, 156}, 6),
            RoundedBoxDistance(p, Point{52, 172}, Point{190, 188}, 6),
        });
        if (content < 0) {
            colour = Rgba{150, 165, 190, 255};
        }
    }
    return colour;
}

Image DrawApplicationIcon(int size) {
    // The drawing spans 256 units at every size, so a pixel of the 16-pixel icon covers 16 units;
    // sizes up to 32 therefore ask Render for 16 samples, not 4.
    return Render(size, size, 256.0 / size, size <= 32 ? 16 : 4, ShadeApplication);
}

// Builds two sets of pictures, the first marked 8 and the second 32, each from the largest size to
// the smallest. The second set also has a 64-pixel picture, and in both only the 256-pixel one
// carries the true flag.
std::vector<IconImage> ApplicationIconImages() {
    std::vector<IconImage> images;
    images.push_back({DrawApplicationIcon(256), 8, true});
    for (int size : {48, 32, 16}) {
        images.push_back({DrawApplicationIcon(size), 8, false});
    }
    images.push_back({DrawApplicationIcon(256), 32, true});
    for (int size : {64, 48, 32, 16}) {
        images.push_back({DrawApplicationIcon(size), 32, false});
    }
    return images;
}

// The menu icon: the human's cat on a rounded tile of the board's green, on a
// 256-unit square; transparent around the tile.
Rgba ShadeMenuIcon(Point p, const CatColours& cat) {
    const double tile = RoundedBoxDistance(p, Point{8, 8}, Point{248, 248}, 44);
    if (tile >= 0) {
        return Rgba{0, 0, 0, 0};
    }
    // A darker rim 7 units wide runs around the tile; MenuIconSvg makes the same rim from two
    // nested rectangles.
    if (tile > -7) {
        return Rgba{0, 92, 0, 255};
    }
    // The face, whiskers included, spans about 46 x 40 disc units.
    constexpr double kScale = 4.4;
    // Maps tile units back to disc units, so that (128, 132) falls on (25, 24.5), the middle of
    // the face and whiskers. At this scale 46 units span about 202 of the tile's 240. Away from
    // the cat ShadeCat returns the board's green, which fills the rest of the tile.
    return ShadeCat(Point{(p.x - 128) / kScale + 25, (p.y - 132) / kScale + 24.5}, cat);
}

Image DrawMenuIcon(int size, const CatColours& cat) {
    return Render(size, size, 256.0 / size, size <= 32 ? 16 : 4,
                  [&](Point p) { return ShadeMenuIcon(p, cat); });
}

// The cat's point drawn at a home-screen tile's centre: halfway between the
// middle of its bounding box and that of the smallest circle around it (which
// alone would leave it looking high); and the cat's farthest point from there,
// outline and whiskers included, in disc units.
constexpr Point kCatMiddle{25.0, 25.5};
constexpr double kCatRadius = 27.0;

// A home-screen tile for the platforms that cut their own shape out of an icon
// (Android's masks, from a circle to a square; iOS's rounded square, which
// fills transparency with black): the board's green to every edge, the
// human's cat in the middle. `reach` is the cat's farthest point from the
// centre as a share of the side: under 0.4 keeps it inside the circle that
// every mask leaves whole.
Image DrawHomeTile(int size, const CatColours& cat, double reach) {
    const double scale = reach * 256 / kCatRadius;
    return Render(size, size, 256.0 / size, 4, [&](Point p) {
        return ShadeCat(
            Point{(p.x - 128) / scale + kCatMiddle.x, (p.y - 128) / scale + kCatMiddle.y}, cat);
    });
}

// The same menu icon as SVG, shape for shape: each of ShadeCat's thresholds on
// a distance becomes the shape grown or shrunk by that much (an ellipse by
// scaling its radii, as EllipseDistance measures; a triangle by a round
// stroke, or by shrinking it towards its incentre).
std::string SvgColour(Rgba c) {
    // Room for the hash sign, six hex digits and the closing zero. Alpha is not written, so this
    // suits opaque colours.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string SvgNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    // Three decimals are always printed, so the trimming stops at the point at the latest: 2.500
    // becomes 2.5, and 10.000 becomes "10." and then 10, its own zero untouched.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

std::string SvgEllipse(Point centre, double rx, double ry, double grow, const std::string& fill) {
    // Both radii grow by the same ratio, so just the shorter one grows by exactly `grow`: the
    // head, 17 by 14.5 grown by 0.9, becomes about 18.055 by 15.4.
    const double k = 1 + grow / std::min(rx, ry);
    return "<ellipse cx=\"" + SvgNumber(centre.x) + "\" cy=\"" + SvgNumber(centre.y) + "\" rx=\"" +
           SvgNumber(rx * k) + "\" ry=\"" + SvgNumber(ry * k) + "\" fill=\"" + fill + "\"/>";
}

std::string SvgPoints(std::initializer_list<Point> points) {
    std::string text;
    for (Point p : points) {
        text += (text.empty() ? "" : " ") + SvgNumber(p.x) + "," + SvgNumber(p.y);
    }
    return text;
}

// A triangle grown by `grow` (round corners), or shrunk when it is negative.
std::string SvgTriangle(Point a, Point b, Point c, double grow, const std::string& fill) {
    // A stroke straddles the edge, so a width of 2 * grow reaches `grow` beyond it, and the round
    // joins turn the corners as a distance does. Zero takes the other path, where the factor is 1
    // and the triangle keeps its shape.
    if (grow > 0) {
        return "<polygon points=\"" + SvgPoints({a, b, c}) + "\" fill=\"" + fill + "\" stroke=\"" +
               fill + "\" stroke-width=\"" + SvgNumber(2 * grow) + "\" stroke-linejoin=\"round\"/>";
    }
    // Each length is that of the side opposite the named corner; weighting the corners by these
    // lengths gives the incentre, which is equally far from all three sides.
    const double la = std::hypot(b.x - c.x, b.y - c.y);
    const double lb = std::hypot(c.x - a.x, c.y - a.y);
    const double lc = std::hypot(a.x - b.x, a.y - b.y);
    const double perimeter = la + lb + lc;
    const Point centre{(la * a.x + lb * b.x + lc * c.x) / perimeter,
                       (la * a.y + lb * b.y + lc * c.y) / perimeter};
    const double area = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    // Twice the area over the perimeter is the inradius, so this factor moves every side inwards
    // by the same amount. For an ear the inradius is about 4.63, and a grow of -0.9 gives about
    // 0.81. The triangle must have an area, and the shrinking must stay below the inradius, or the
    // factor turns negative and flips it.
    const double f = (2 * area / perimeter + grow) / (2 * area / perimeter);
    auto shrink = [&](Point p) {
        return Point{centre.x + (p.x - centre.x) * f, centre.y + (p.y - centre.y) * f};
    };
    return "<polygon points=\"" + SvgPoints({shrink(a), shrink(b), shrink(c)}) + "\" fill=\"" +
           fill + "\"/>";
}

std::string SvgLines(const std::vector<std::pair<Point, Point>>& lines, double halfWidth,
                     const std::string& colour) {
    // Twice the half-width that OnLine tests, with round ends, since points near a segment's end
    // lie within a half circle.
    std::string text = "<g stroke=\"" + colour + "\" stroke-width=\"" + SvgNumber(2 * halfWidth) +
                       "\" stroke-linecap=\"round\">";
    for (const auto& [a, b] : lines) {
        text += "<line x1=\"" + SvgNumber(a.x) + "\" y1=\"" + SvgNumber(a.y) + "\" x2=\"" +
                SvgNumber(b.x) + "\" y2=\"" + SvgNumber(b.y) + "\"/>";
    }
    return text + "</g>";
}

std::vector<std::pair<Point, Point>> Mirrored(std::vector<std::pair<Point, Point>> lines) {
    // The count is taken first because the loop appends to the list it reads. Mirror returns new
    // points, so nothing refers to the old storage when the vector grows.
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        lines.emplace_back(Mirror(lines[i].first), Mirror(lines[i].second));
    }
    return lines;
}

// Writes the cat in ShadeCat's order, since later SVG elements cover earlier ones just as later
// tests overwrite the colour there.
std::string MenuIconSvg(const CatColours& c) {
    const Point head{25, 29};
    const Point earTip{12.5, 5.0};
    const Point earBase1{8.5, 23.0};
    const Point earBase2{23.0, 15.0};
    // Head and both ears at one offset; used for the clip path, the outline and the face fill, so
    // the three always agree.
    auto face = [&](double grow, const std::string& fill) {
        return SvgEllipse(head, 17.0, 14.5, grow, fill) +
               SvgTriangle(earBase1, earTip, earBase2, grow, fill) +
               SvgTriangle(Mirror(earBase1), Mirror(earTip), Mirror(earBase2), grow, fill);
    };
    const Point innerTip{13.5, 9.5};
    const Point innerBase1{11.5, 20.0};
    const Point innerBase2{20.0, 15.5};
    const Point leftEye{18.0, 27.0};
    const Point rightEye = Mirror(leftEye);
    const std::string lines = SvgColour(c.lines);

    // The inner rectangle sits 7 units inside the outer one, with its radius cut from 44 to 37, to
    // match the rim in ShadeMenuIcon. The transforms apply from right to left, undoing that
    // function's mapping: the head's centre (25, 29) goes to (128, 151.8).
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Drawn by draw_pictures.cpp. -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "<rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"44\" fill=\"#005c00\"/>\n"
        "<rect x=\"15\" y=\"15\" width=\"226\" height=\"226\" rx=\"37\" fill=\"" +
        SvgColour(kBoardGreen) +
        "\"/>\n"
        "<g transform=\"translate(128 132) scale(4.4) translate(-25 -24.5)\">\n"
        "<clipPath id=\"face\">" +
        face(-0.9, "#000") + "</clipPath>\n";
    // The whiskers go before the outline and the face, which hide their inner ends.
    svg += SvgLines(Mirrored({{{15, 32.5}, {2.5, 29.5}},
                              {{15, 34.5}, {2.0, 35.0}},
                              {{15.5, 36.5}, {3.5, 40.5}}}),
                    0.6, lines) +
           "\n";
    // The outline is the whole shape grown and filled; the shrunken face drawn over it leaves the
    // 1.8-unit band.
    svg += face(0.9, SvgColour(c.outline)) + "\n";
    svg += face(-0.9, SvgColour(c.face)) + "\n";
    // The clip does the work of ShadeCat's nested tests: nothing in this group shows outside the
    // face's inner area.
    svg += "<g clip-path=\"url(#face)\">\n";
    svg += SvgTriangle(innerBase1, innerTip, innerBase2, 0, SvgColour(c.innerEar)) +
           SvgTriangle(Mirror(innerBase1), Mirror(innerTip), Mirror(innerBase2), 0,
                       SvgColour(c.innerEar)) +
           "\n";
    for (Point eye : {leftEye, rightEye}) {
        svg += SvgEllipse(eye, 2.8, 3.5, 0, SvgColour(c.eye)) +
               SvgEllipse(eye, 1.5, 3.0, 0, SvgColour(c.pupil)) +
               SvgEllipse(Point{eye.x + 0.9, eye.y - 1.4}, 0.9, 0.9, 0, SvgColour(c.highlight)) +
               "\n";
    }
    // The 0.2 matches the nose's threshold in ShadeCat.
    svg += SvgTriangle(Point{22.8, 32.0}, Point{27.2, 32.0}, Point{25.0, 34.4}, 0.2, lines) + "\n";
    svg += SvgLines({{{25.0, 34.0}, {25.0, 36.0}},
                     {{25.0, 36.0}, {22.6, 38.0}},
                     {{22.6, 38.0}, {20.4, 37.0}},
                     {{25.0, 36.0}, {27.4, 38.0}},
                     {{27.4, 38.0}, {29.6, 37.0}}},
                    0.6, lines) +
           "\n";
    svg +=
        SvgLines(
            Mirrored({{{15, 32.5}, {8, 31}}, {{15, 34.5}, {8, 34.8}}, {{15.5, 36.5}, {8, 38.5}}}),
            0.5, lines) +
        "\n";
    svg += "</g>\n</g>\n</svg>\n";
    return svg;
}

bool Write(const std::string& directory, const std::string& name, const Bytes& bytes) {
    const std::string path = directory + "/" + name;
    std::error_code error;
    // The error is not examined, because a directory that could not be made shows up as a failed
    // write just below. The name may itself hold directories, such as web/icon-192.png.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (!WriteFile(path, bytes)) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures <output directory>\n");
        return 2;
    }
    const std::string directory = argv[1];

    const CatColours human{
        .face = {255, 255, 255, 255},
        .outline = {0, 0, 0, 255},
        .innerEar = {246, 196, 204, 255},
        .eye = {0, 0, 0, 255},
        .pupil = {0, 0, 0, 255},
        .highlight = {255, 255, 255, 255},
        .lines = {0, 0, 0, 255},
    };
    const CatColours computer{
        .face = {16, 16, 16, 255},
        .outline = {255, 255, 255, 255},
        .innerEar = {104, 104, 104, 255},
        .eye = {232, 232, 232, 255},
        .pupil = {0, 0, 0, 255},
        .highlight = {255, 255, 255, 255},
        .lines = {176, 176, 176, 255},
    };

    const Bytes icon = EncodeIco(ApplicationIconImages());
    bool ok = true;
    for (int factor : {1, 2, 3}) {
        // ico1.bmp, and beside it ico1@2x.bmp and ico1@3x.bmp for the layer.
        const std::string suffix = factor == 1 ? "" : "@" + std::to_string(factor) + "x";
        ok = ok &&
             Write(directory, "ico1" + suffix + ".bmp", EncodeBmp24(DrawDisc(human, factor))) &&
             Write(directory, "ico2" + suffix + ".bmp", EncodeBmp24(DrawDisc(computer, factor)));
    }
    ok = ok && Write(directory, "nekoflip.ico", icon) && Write(directory, "small.ico", icon);
    if (!ok) {
        return 1;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string name = "hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                 "/apps/" + kIconName + ".png";
        if (!Write(directory, name, EncodePng(DrawMenuIcon(size, human), 32))) {
            return 1;
        }
    }
    // The browser page's icons: the installed app's two sizes, as on the desktop;
    // the maskable tile for Android's home screen; the touch icon for iOS's.
    for (const auto& [size, name] :
         {std::pair{192, "web/icon-192.png"}, std::pair{512, "web/icon-512.png"}}) {
        if (!Write(directory, name, EncodePng(DrawMenuIcon(size, human), 32))) {
            return 1;
        }
    }
    if (!Write(directory, "web/icon-maskable-512.png",
               EncodePng(DrawHomeTile(512, human, 0.37), 32)) ||
        !Write(directory, "web/apple-touch-icon.png",
               EncodePng(DrawHomeTile(180, human, 0.42), 32))) {
        return 1;
    }
    const std::string svg = MenuIconSvg(human);
    return Write(directory, std::string("hicolor/scalable/apps/") + kIconName + ".svg",
                 Bytes(svg.begin(), svg.end()))
               ? 0
               : 1;
}
