// MoveToEx/LineTo: the start pixel is drawn, the end pixel is not, and the end
// becomes the current position.
#include "canvas.h"
#include "colour_check.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

const COLORREF kGround = RGB(0, 128, 0);

struct LineCase {
    const char* name;
    POINT from, to;
};

const LineCase kLines[] = {
    {"horizontal", {2, 5}, {17, 5}},       {"horizontal backwards", {17, 6}, {2, 6}},
    {"vertical", {4, 1}, {4, 18}},         {"vertical upwards", {9, 18}, {9, 1}},
    {"diagonal", {1, 1}, {15, 15}},        {"anti-diagonal", {16, 2}, {3, 15}},
    {"shallow", {0, 3}, {19, 9}},          {"steep", {5, 0}, {9, 19}},
    {"steep backwards", {12, 19}, {8, 2}}, {"one pixel", {7, 7}, {8, 7}},
};

std::set<std::pair<int, int>> DrawnPixels(const Canvas& canvas) {
    std::set<std::pair<int, int>> drawn;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.At(x, y) != kGround) {
                drawn.insert({x, y});
            }
        }
    }
    return drawn;
}

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class LineToCase : public testing::TestWithParam<LineCase> {};

TEST_P(LineToCase, DrawsUpToButNotIncludingTheEnd) {
    const LineCase c = GetParam();
    Canvas canvas(20, 20, kGround);
    ASSERT_TRUE(MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr));
    ASSERT_TRUE(LineTo(canvas.dc(), c.to.x, c.to.y));
    const auto drawn = DrawnPixels(canvas);
    const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    EXPECT_EQ(static_cast<int>(drawn.size()), steps) << c.name;
    EXPECT_TRUE(drawn.count({c.from.x, c.from.y})) << c.name;
    EXPECT_FALSE(drawn.count({c.to.x, c.to.y})) << c.name;
    for (const auto& [x, y] : drawn) {
        EXPECT_COLOUR(canvas.At(x, y), RGB(0, 0, 0));
        // Every pixel lies within half a pixel of the ideal line, measured
        // along the minor axis.
        const double dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
        if (std::abs(dx) >= std::abs(dy)) {
            const double ideal = c.from.y + dy * (x - c.from.x) / dx;
            EXPECT_LE(std::abs(y - ideal), 0.5 + 1e-9) << c.name << " at " << x << "," << y;
        } else {
            const double ideal = c.from.x + dx * (y - c.from.y) / dy;
            EXPECT_LE(std::abs(x - ideal), 0.5 + 1e-9) << c.name << " at " << x << "," << y;
        }
    }
    POINT now{};
    MoveToEx(canvas.dc(), 0, 0, &now);
    EXPECT_EQ(now.x, c.to.x);
    EXPECT_EQ(now.y, c.to.y);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineToCase, testing::ValuesIn(kLines),
                         [](const auto& row) { return CaseName(row.param.name); });

TEST(LineTo, GridOfTheGameClosesOnlyWhereLinesCross) {
    // Nine vertical then nine horizontal lines: the end pixel (x, 425) of a
    // vertical line is drawn by the line y = 425, except at the far corner,
    // which is the end of both.
    Canvas canvas(440, 440, kGround);
    for (int x = 25; x <= 425; x += 50) {
        MoveToEx(canvas.dc(), x, 25, nullptr);
        LineTo(canvas.dc(), x, 425);
    }
    for (int y = 25; y <= 425; y += 50) {
        MoveToEx(canvas.dc(), 25, y, nullptr);
        LineTo(canvas.dc(), 425, y);
    }
    EXPECT_COLOUR(canvas.At(25, 25), RGB(0, 0, 0));
    EXPECT_COLOUR(canvas.At(75, 425), RGB(0, 0, 0));
    EXPECT_COLOUR(canvas.At(425, 75), RGB(0, 0, 0));
    EXPECT_COLOUR(canvas.At(425, 425), kGround);
    EXPECT_COLOUR(canvas.At(426, 425), kGround);
    EXPECT_COLOUR(canvas.At(425, 424), RGB(0, 0, 0));  // last pixel of the line x = 425
    EXPECT_COLOUR(canvas.At(424, 425), RGB(0, 0, 0));  // last pixel of the line y = 425
}

TEST(LineTo, ClipsToTheSurfaceAndUsesTheSelectedPen) {
    Canvas canvas(10, 10, kGround);
    HPEN white = static_cast<HPEN>(GetStockObject(WHITE_PEN));
    SelectObject(canvas.dc(), white);
    MoveToEx(canvas.dc(), -50, 4, nullptr);
    LineTo(canvas.dc(), 60, 4);
    for (int x = 0; x < 10; ++x) {
        EXPECT_COLOUR(canvas.At(x, 4), RGB(255, 255, 255)) << x;
    }
    // Far-off ends, as far as 32-bit coordinates go.
    MoveToEx(canvas.dc(), 2, 2000000000, nullptr);
    LineTo(canvas.dc(), 2, -2000000000);
    for (int y = 0; y < 10; ++y) {
        EXPECT_COLOUR(canvas.At(2, y), RGB(255, 255, 255)) << y;
    }
    EXPECT_COLOUR(canvas.At(1, 0), kGround);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    MoveToEx(canvas.dc(), 0, 7, nullptr);
    LineTo(canvas.dc(), 9, 7);
    EXPECT_COLOUR(canvas.At(3, 7), kGround);
}

}  // namespace
