// Input for the owner that waits when its box opens: Windows gives it to a
// disabled window never, so none of it arrives after the box either. What
// is not input (posted messages), and input for another window, still does.
#include "layer_fixture.h"

#include <algorithm>

namespace layer_test {
namespace {

class BoxInputTest : public LayerTest {
  protected:
    static int CountFor(HWND hwnd, UINT message) {
        return static_cast<int>(std::count_if(Log().begin(), Log().end(), [&](const Logged& e) {
            return e.hwnd == hwnd && e.message == message;
        }));
    }
};

TEST_F(BoxInputTest, EveryKindOfWaitingInputIsGoneAndPostedMessagesArrive) {
    HWND owner = ShownWindow();
    HWND other = ShownWindow(300, 200);
    hl::Click(owner, 40, 40);
    hl::PressKey(owner, VK_ESCAPE);
    hl::PressKey(owner, VK_RETURN);
    hl::Click(other, 20, 20);
    PostMessageW(owner, WM_APP + 1, 0, 0);
    hl::Click(owner, 60, 60);
    hl::SetMessageBoxAnswerer([](const hl::MessageBoxRecord&) {
        return hl::MessageBoxAnswer{50, hl::Dismissal::Ok};
    });
    EXPECT_EQ(MessageBoxW(owner, L"text", L"caption", MB_OK), IDOK);
    Drain();
    for (UINT input : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR}) {
        EXPECT_EQ(CountFor(owner, input), 0) << "message " << input;
    }
    EXPECT_EQ(CountFor(owner, WM_APP + 1), 1);
    EXPECT_EQ(CountFor(other, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(CountFor(other, WM_LBUTTONUP), 1);
    // The owner takes input again once the box is gone.
    hl::PressKey(owner, VK_ESCAPE);
    Drain();
    EXPECT_EQ(CountFor(owner, WM_KEYDOWN), 1);
}

}  // namespace
}  // namespace layer_test
