// The input queue as Windows keeps it: one waiting WM_MOUSEMOVE a window with
// the latest position, auto-repeats counted into one message, clicks and keys
// in the order they came; a bound on what waits, beyond which the oldest
// whole presses go and the last input stays; a bound on posted messages.
#include "layer_fixture.h"

#include "core/layer_state.h"
#include "core/window_events.h"

#include <deque>
#include <map>
#include <string>

namespace layer_test {
namespace {

namespace core = w32layer::core;

constexpr LPARAM kWasDown = LPARAM{1} << 30;

struct Input {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Input&) const = default;
};

std::string Describe(const Input& input) {
    return std::to_string(input.message) + " w=" + std::to_string(input.wParam) +
           " l=" + std::to_string(input.lParam);
}

// Takes what waits, messages other than input left out.
std::vector<Input> TakeAll() {
    std::vector<Input> taken;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (taken.size() > 3 * core::kInputLimit) {
            ADD_FAILURE() << "the queue never runs dry";
            break;
        }
        if (msg.message != WM_PAINT && msg.message != WM_TIMER) {
            taken.push_back(Input{msg.hwnd, msg.message, msg.wParam, msg.lParam});
        } else {
            DispatchMessageW(&msg);
        }
    }
    return taken;
}

class InputQueueTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        a_ = ShownWindow();
        b_ = ShownWindow(300, 200);
    }
    HWND a_ = nullptr;
    HWND b_ = nullptr;

    // Each letter is one step, lower case for window a, upper case for b:
    // 'm' moves the pointer to the next x, 'd' and 'u' press and release the
    // left button, 'k' and 'l' press and release the key 'K', 'r' is its
    // auto-repeat, 'x' disables the window and enables it again, 't' takes
    // the next message. The model: a deque in which a move replaces the
    // window's earlier move and goes last, a repeat adds to a repeat that is
    // last, and disabling drops the window's input.
    void RunAgainstModel(const std::string& steps) {
        std::deque<Input> model;
        int x = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const char step = steps[i];
            const bool onB = std::isupper(static_cast<unsigned char>(step)) != 0;
            HWND hwnd = onB ? b_ : a_;
            auto add = [&](UINT message, WPARAM wParam, LPARAM lParam) {
                core::QueueInput(hwnd, message, wParam, lParam);
                model.push_back(Input{hwnd, message, wParam, lParam});
            };
            switch (std::tolower(static_cast<unsigned char>(step))) {
                case 'm': {
                    const LPARAM where = core::MouseLParam(++x, 7);
                    core::QueueMouseMove(hwnd, 0, where);
                    std::erase_if(model, [&](const Input& input) {
                        return input.hwnd == hwnd && input.message == WM_MOUSEMOVE;
                    });
                    model.push_back(Input{hwnd, WM_MOUSEMOVE, 0, where});
                    break;
                }
                case 'd':
                    add(WM_LBUTTONDOWN, MK_LBUTTON, core::MouseLParam(x, 7));
                    break;
                case 'u':
                    add(WM_LBUTTONUP, 0, core::MouseLParam(x, 7));
                    break;
                case 'k':
                    add(WM_KEYDOWN, 'K', core::KeyLParam('K', false, false));
                    break;
                case 'l':
                    add(WM_KEYUP, 'K', core::KeyLParam('K', true, true));
                    break;
                case 'r': {
                    const LPARAM repeat = core::KeyLParam('K', true, false);
                    core::QueueInput(hwnd, WM_KEYDOWN, 'K', repeat);
                    if (!model.empty() && model.back().hwnd == hwnd &&
                        model.back().message == WM_KEYDOWN && (model.back().lParam & kWasDown)) {
                        ++model.back().lParam;
                    } else {
                        model.push_back(Input{hwnd, WM_KEYDOWN, 'K', repeat});
                    }
                    break;
                }
                case 'x':
                    EnableWindow(hwnd, FALSE);
                    EnableWindow(hwnd, TRUE);
                    std::erase_if(model, [&](const Input& input) { return input.hwnd == hwnd; });
                    break;
                case 't': {
                    MSG msg{};
                    ASSERT_EQ(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE), !model.empty())
                        << "step " << i;
                    if (!model.empty()) {
                        const Input taken{msg.hwnd, msg.message, msg.wParam, msg.lParam};
                        EXPECT_EQ(taken, model.front()) << "step " << i << ": " << Describe(taken)
                                                        << " for " << Describe(model.front());
                        model.pop_front();
                    }
                    break;
                }
            }
        }
        const std::vector<Input> left = TakeAll();
        ASSERT_EQ(left.size(), model.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            EXPECT_EQ(left[i], model[i])
                << "left " << i << ": " << Describe(left[i]) << " for " << Describe(model[i]);
        }
    }
};

TEST_F(InputQueueTest, MovesCoalesceInTheirPlaceAmongClicksAndKeys) {
    const std::string runs[] = {
        "mmmmm",             // one move, the last position
        "mdmmumm",           // the click, then the last move
        "mmdumkmmlm",        // keys and clicks keep their order, one move after them
        "mMmMmM",            // one move a window, in the order of their last motions
        "mdMmuM",            // a's last move comes before b's
        "mmtmmtmt",          // taken moves come again with the next motion
        "kmrrrmrl",          // the move splits the repeats into two messages
        "krrrrltkrrrl",      // repeats of an unread repeat are counted into it
        "mdmxmum",           // disabling drops the window's move too
        "mdMuxMtMm",         // ...and nothing of the other window
        "kmlKMLkmtltMKtLt",  // two windows interleaved
    };
    for (const auto& steps : runs) {
        SCOPED_TRACE(steps);
        RunAgainstModel(steps);
    }
}

TEST_F(InputQueueTest, AHeldKeyIsOnePressAndRepeatsCountedUpToTheWordsLimit) {
    hl::KeyDown(a_, VK_LEFT);
    for (int i = 0; i < 70000; ++i) {
        hl::KeyDown(a_, VK_LEFT, true);
    }
    hl::KeyUp(a_, VK_LEFT);
    const std::vector<Input> taken = TakeAll();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].lParam & (kWasDown | 0xFFFF), 1);  // the press itself, alone
    EXPECT_EQ(taken[1].lParam & (kWasDown | 0xFFFF), kWasDown | 0xFFFF);
    EXPECT_EQ(taken[2].lParam & (kWasDown | 0xFFFF), kWasDown | (70000 - 0xFFFF));
    EXPECT_EQ(taken[3].message, static_cast<UINT>(WM_KEYUP));
}

// A stopped program under a flood of motion and keys, then a click: what waits
// stays within the bound, the newest keys are kept in order and whole, one move
// carries the last position and the click arrives.
TEST_F(InputQueueTest, AFloodKeepsTheNewestWholeKeysOneMoveAndTheClickAfterIt) {
    struct Flood {
        const char* name;
        int strokes;
        bool overlapping;  // the next key goes down before the last comes up, and repeats
    };
    const Flood floods[] = {
        {"keys one after another", 100000, false},
        {"keys held over each other", 100000, true},
        {"just over the bound", static_cast<int>(core::kInputLimit / 2) + 3, false},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        std::vector<WPARAM> sent;
        int moves = 0;
        auto move = [&] { core::QueueMouseMove(a_, 0, core::MouseLParam(++moves % 700, 9)); };
        WPARAM held = 0;
        for (int i = 0; i < flood.strokes; ++i) {
            const WPARAM key = 'A' + i % 26;
            move();
            hl::KeyDown(a_, key);
            move();
            if (flood.overlapping) {
                hl::KeyDown(a_, key, true);
            }
            if (flood.overlapping && held != 0) {
                hl::KeyUp(a_, held);
            }
            if (flood.overlapping) {
                held = key;
            } else {
                hl::KeyUp(a_, key);
            }
            sent.push_back(key);
        }
        if (held != 0) {
            hl::KeyUp(a_, held);
        }
        const LPARAM lastMove = core::MouseLParam(moves % 700, 9);
        hl::Click(a_, 150, 120);

        const std::vector<Input> taken = TakeAll();
        ASSERT_GE(taken.size(), 3u);
        EXPECT_LE(taken.size(), core::kInputLimit + 1);  // and the one move
        EXPECT_EQ(taken[taken.size() - 2],
                  (Input{a_, WM_LBUTTONDOWN, MK_LBUTTON, core::MouseLParam(150, 120)}));
        EXPECT_EQ(taken.back(), (Input{a_, WM_LBUTTONUP, 0, core::MouseLParam(150, 120)}));
        std::vector<WPARAM> pressed;
        std::map<WPARAM, bool> down;
        int movesTaken = 0;
        for (const Input& input : taken) {
            if (input.message == WM_MOUSEMOVE) {
                ++movesTaken;
                EXPECT_EQ(input.lParam, lastMove);
            } else if (input.message == WM_KEYDOWN && (input.lParam & kWasDown) != 0) {
                EXPECT_TRUE(down[input.wParam]) << "a repeat without its press";
            } else if (input.message == WM_KEYDOWN) {
                EXPECT_FALSE(down[input.wParam]) << "a second press of " << input.wParam;
                down[input.wParam] = true;
                pressed.push_back(input.wParam);
            } else if (input.message == WM_KEYUP) {
                EXPECT_TRUE(down[input.wParam]) << "a release without its press";
                down[input.wParam] = false;
            }
        }
        EXPECT_EQ(movesTaken, 1);
        for (const auto& [key, isDown] : down) {
            EXPECT_FALSE(isDown) << "key " << key << " left down";
        }
        // Whatever went was the oldest: the keys that came are the last ones sent.
        ASSERT_LE(pressed.size(), sent.size());
        // A whole key, its repeat included, goes at a time.
        EXPECT_GE(taken.size() - 1 + 3, core::kInputLimit) << "more went than the bound asks";
        EXPECT_TRUE(std::equal(pressed.begin(), pressed.end(), sent.end() - pressed.size()));
    }
}

TEST_F(InputQueueTest, AFloodForOneWindowTakesTheOldestFirstWhereverItWaits) {
    // b's click came first: it goes before a's newer keys.
    hl::Click(b_, 5, 5);
    for (std::size_t i = 0; i < core::kInputLimit; ++i) {
        hl::PressKey(a_, 'Q');
    }
    const std::vector<Input> taken = TakeAll();
    EXPECT_GE(taken.size(), core::kInputLimit - 1);
    EXPECT_LE(taken.size(), core::kInputLimit);
    for (const Input& input : taken) {
        EXPECT_EQ(input.hwnd, a_);
    }
}

TEST_F(InputQueueTest, PostMessageFailsAtTenThousandWaitingAndWorksOnceOneIsTaken) {
    for (WPARAM i = 0; i < core::kPostedLimit; ++i) {
        ASSERT_TRUE(PostMessageW(a_, WM_APP, i, 0)) << "message " << i;
    }
    EXPECT_FALSE(PostMessageW(a_, WM_APP, core::kPostedLimit, 0));
    EXPECT_FALSE(PostMessageW(nullptr, WM_APP, core::kPostedLimit, 0));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_TRUE(PostMessageW(a_, WM_APP, core::kPostedLimit + 1, 0));
    EXPECT_FALSE(PostMessageW(a_, WM_APP, core::kPostedLimit + 2, 0));
    // The quit request is no posted message: it still comes, after them all.
    PostQuitMessage(3);
    WPARAM expected = 1;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_APP) {
        EXPECT_EQ(msg.wParam, expected == core::kPostedLimit ? core::kPostedLimit + 1 : expected);
        ++expected;
    }
    EXPECT_EQ(expected, core::kPostedLimit + 1);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

}  // namespace
}  // namespace layer_test
