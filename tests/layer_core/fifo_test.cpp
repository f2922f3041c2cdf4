// The message queues' Fifo against std::deque, over runs of pushes, takes and
// removals that make it move its taken items out, run empty and start again.
#include "core/fifo.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using w32layer::core::Fifo;

// Each letter is one step: 'p' pushes the next number, 't' takes the front,
// 'o' removes the odd numbers, 'c' clears, a digit n removes the item n
// places from the front.
void RunAgainstDeque(const std::string& steps) {
    Fifo<int> fifo;
    std::deque<int> model;
    int next = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        switch (steps[i]) {
            case 'p':
                fifo.push_back(next);
                model.push_back(next);
                ++next;
                break;
            case 't':
                ASSERT_FALSE(fifo.empty()) << "step " << i;
                EXPECT_EQ(fifo.front(), model.front()) << "step " << i;
                fifo.pop_front();
                model.pop_front();
                break;
            case 'o': {
                const auto odd = [](int n) { return n % 2 != 0; };
                EXPECT_EQ(erase_if(fifo, odd), std::erase_if(model, odd)) << "step " << i;
                break;
            }
            case 'c':
                fifo.clear();
                model.clear();
                break;
            default: {
                const auto at = static_cast<std::size_t>(steps[i] - '0');
                ASSERT_LT(at, model.size()) << "step " << i;
                fifo.erase_near_front(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            }
        }
        ASSERT_EQ(fifo.size(), model.size()) << "step " << i;
        ASSERT_EQ(fifo.empty(), model.empty()) << "step " << i;
        if (!model.empty()) {
            EXPECT_EQ(fifo.front(), model.front()) << "step " << i;
            EXPECT_EQ(fifo.back(), model.back()) << "step " << i;
        }
        for (std::size_t at = 0; at < model.size(); ++at) {
            EXPECT_EQ(fifo[at], model[at]) << "step " << i << ", item " << at;
        }
    }
    std::vector<int> left;
    while (!fifo.empty()) {
        left.push_back(fifo.front());
        fifo.pop_front();
    }
    EXPECT_EQ(left, std::vector<int>(model.begin(), model.end()));
}

TEST(Fifo, KeepsTheOrderOfStdDeque) {
    const std::string runs[] = {
        "",
        "ppptttp",                // runs empty, then starts again
        "pppptpptptpptptppptpt",  // never empty: taken items move out on a push
        "ppppppttttttpppppp",
        "ppppptopppto",  // removals after takes
        "pppppooott",
        "pppcpptpt",  // starts again after a clear
        "ppptttppptpcpppttt",
        "pppp2p0tpp3",    // removals near the front, the front itself
        "ppppttpppp1p1",  // ...after takes, counted from the front
        "pp1t",           // the last item removed: runs empty
        "ppppp0000p",
    };
    for (const auto& steps : runs) {
        SCOPED_TRACE(steps);
        RunAgainstDeque(steps);
    }
}

TEST(Fifo, AQueueThatNeverRunsEmptyKeepsEveryItemInOrder) {
    // Two in, one out, many times over: the front moves through many compactions.
    std::string steps;
    for (int i = 0; i < 300; ++i) {
        steps += "ppt";
    }
    RunAgainstDeque(steps);
}

}  // namespace
