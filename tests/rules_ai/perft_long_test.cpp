// The deeper move-path counts; slow, so kept out of the ordinary run.
#include <gtest/gtest.h>

#include "perft.h"

namespace {

TEST(MovePathsDeep, Depth8) {
    EXPECT_EQ(CountMovePaths(OpeningPosition(), 8), 390216u);
}

TEST(MovePathsDeep, Depth9) {
    EXPECT_EQ(CountMovePaths(OpeningPosition(), 9), 3005288u);
}

}  // namespace
