// Colour comparisons whose failures print both sides as hex (0x00BBGGRR for a
// COLORREF, 0x00RRGGBB for a presented frame's pixel) rather than as decimals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace colour_check {

// Eight padded digits keep the channel bytes in fixed columns: 0x8000 prints as 0x00008000. With
// the prefix and the terminator that is 11 characters, which fits the buffer.
inline std::string Hex(std::uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(colour));
    return text;
}

// One body serves both checks: the comparison succeeds when the equality of the two values agrees
// with wantEqual. Equal values with wantEqual false therefore fail, and the message then shows the
// same hex twice.
inline ::testing::AssertionResult Compare(bool wantEqual, const char* actualText,
                                          const char* expectedText, std::uint32_t actual,
                                          std::uint32_t expected) {
    if ((actual == expected) == wantEqual) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << (wantEqual ? "Expected equal colours:" : "Expected different colours:") << "\n  "
           << actualText << "\n    Which is: " << Hex(actual) << "\n  " << expectedText
           << "\n    Which is: " << Hex(expected);
}

// Both sides are cast to 32 bits so that a COLORREF, a pixel or an int constant can be mixed
// without signedness trouble. No channel is swapped: pure red is 0x000000FF as a COLORREF but
// 0x00FF0000 as a pixel, so convert one side first.
template <class A, class B>
::testing::AssertionResult Same(const char* actualText, const char* expectedText, const A& actual,
                                const B& expected) {
    return Compare(true, actualText, expectedText, static_cast<std::uint32_t>(actual),
                   static_cast<std::uint32_t>(expected));
}

template <class A, class B>
::testing::AssertionResult Different(const char* actualText, const char* otherText, const A& actual,
                                     const B& other) {
    return Compare(false, actualText, otherText, static_cast<std::uint32_t>(actual),
                   static_cast<std::uint32_t>(other));
}

}  // namespace colour_check

// Stringized in the outer macro, before the arguments expand: the message
// shows RGB(0, 128, 0) as written, not RGB's expansion.
#define COLOUR_CHECK_(check, actualText, expectedText, actual, expected, on_failure) \
    GTEST_ASSERT_(::colour_check::check(actualText, expectedText, actual, expected), on_failure)
#define EXPECT_COLOUR(actual, expected) \
    COLOUR_CHECK_(Same, #actual, #expected, actual, expected, GTEST_NONFATAL_FAILURE_)
// The fatal form returns from the enclosing function, so that function must return void.
#define ASSERT_COLOUR(actual, expected) \
    COLOUR_CHECK_(Same, #actual, #expected, actual, expected, GTEST_FATAL_FAILURE_)
#define EXPECT_NOT_COLOUR(actual, other) \
    COLOUR_CHECK_(Different, #actual, #other, actual, other, GTEST_NONFATAL_FAILURE_)
#define ASSERT_NOT_COLOUR(actual, other) \
    COLOUR_CHECK_(Different, #actual, #other, actual, other, GTEST_FATAL_FAILURE_)
