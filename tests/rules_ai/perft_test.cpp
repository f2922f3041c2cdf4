// Move-path counts from the opening position against the published figures.
#include <gtest/gtest.h>

#include <ostream>

#include "perft.h"

namespace {

struct PerftCase {
    int depth;
    std::uint64_t paths;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PerftCase& c, std::ostream* os) {
    *os << "depth " << c.depth;
}

class MovePaths : public testing::TestWithParam<PerftCase> {};

TEST_P(MovePaths, MatchPublishedCounts) {
    EXPECT_EQ(CountMovePaths(OpeningPosition(), GetParam().depth), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(FromOpening, MovePaths,
                         testing::Values(PerftCase{1, 4}, PerftCase{2, 12}, PerftCase{3, 56},
                                         PerftCase{4, 244}, PerftCase{5, 1396}, PerftCase{6, 8200},
                                         PerftCase{7, 55092}),
                         [](const testing::TestParamInfo<PerftCase>& param) {
                             return "Depth" + std::to_string(param.param.depth);
                         });

}  // namespace
