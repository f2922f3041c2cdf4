// MessageBoxW on the headless backend: what is recorded, how it is dismissed,
// and what runs while it is open.
#include "layer_fixture.h"
#include "colour_check.h"

namespace layer_test {
namespace {

using hl::Dismissal;

// Opens modal boxes on the virtual clock and checks what happens between opening and closing. The
// answerer is called as a box opens and decides how long it stays and how it is dismissed.
// MessageBoxW then runs its own loop, in which timers, posted messages and scripted actions go on
// while the owner is disabled. Tests therefore set up the answerer, timers and actions first,
// since the call returns only when the box is gone.
class MessageBoxTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        // The list is static and outlives the fixture object, so a previous test's shots must be
        // dropped.
        timerShots().clear();
    }
    // Static because Tick is a plain callback with no fixture object to reach.
    static std::vector<std::pair<DWORD, bool>>& timerShots() {
        static std::vector<std::pair<DWORD, bool>> shots;  // time, box open
        return shots;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD time) {
        // The last record is the box opened most recently; the empty check guards back(), which
        // has no meaning on an empty list.
        bool open = !hl::MessageBoxes().empty() && hl::MessageBoxes().back().open;
        timerShots().push_back({time, open});
    }
    static void AnswerWith(DWORD openFor, Dismissal how) {
        // Captured by value, because the answerer is called after AnswerWith has returned.
        hl::SetMessageBoxAnswerer([openFor, how](const hl::MessageBoxRecord&) {
            return hl::MessageBoxAnswer{openFor, how};
        });
    }
};

TEST_F(MessageBoxTest, EveryWayOfDismissingGivesIdOk) {
    const Dismissal ways[] = {Dismissal::Ok, Dismissal::Enter, Dismissal::Space, Dismissal::Escape,
                              Dismissal::CloseButton};
    HWND hwnd = ShownWindow();
    for (Dismissal way : ways) {
        AnswerWith(250, way);
        // Time carries over between passes, so each box opens when the one before it closed, 250
        // ms later than the last.
        const DWORD opened = hl::Now();
        EXPECT_EQ(MessageBoxW(hwnd, L"A notice the program gives.", L"Caption", MB_ICONINFORMATION),
                  IDOK);
        const auto& box = hl::MessageBoxes().back();
        EXPECT_FALSE(box.open);
        EXPECT_EQ(box.dismissedBy, way);
        EXPECT_EQ(box.result, IDOK);
        EXPECT_EQ(box.openedAt, opened);
        EXPECT_EQ(box.closedAt, opened + 250);
        EXPECT_EQ(hl::Now(), opened + 250);
        EXPECT_TRUE(hl::IsEnabled(hwnd));  // the owner takes input again
    }
    EXPECT_EQ(hl::MessageBoxes().size(), std::size(ways));
}

TEST_F(MessageBoxTest, TheRecordHoldsWhatWasAsked) {
    HWND hwnd = ShownWindow();
    hl::SetTime(777);
    hl::MessageBoxRecord seen;
    hl::SetMessageBoxAnswerer([&seen](const hl::MessageBoxRecord& box) {
        // The copy is taken while the box is opening, which is why its open flag is still true
        // after MessageBoxW returns.
        seen = box;
        return hl::MessageBoxAnswer{};
    });
    MessageBoxW(hwnd, L"A warning the program gives.", L"Nekoflip", MB_ICONWARNING);
    EXPECT_EQ(seen.owner, hwnd);
    EXPECT_EQ(seen.text, L"A warning the program gives.");
    EXPECT_EQ(seen.caption, L"Nekoflip");
    EXPECT_EQ(seen.type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(seen.openedAt, 777u);
    EXPECT_TRUE(seen.open);
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_EQ(hl::MessageBoxes()[0].text, seen.text);
}

TEST_F(MessageBoxTest, TimerCallbacksRunWhileTheBoxIsOpen) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 0, 100, Tick);
    // With a 100 ms timer the ticks fall at 100, 200 and 300; the box closes at 350, before the
    // one at 400.
    AnswerWith(350, Dismissal::Ok);
    MessageBoxW(hwnd, L"text", L"caption", MB_OK);
    ASSERT_EQ(timerShots().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(timerShots()[i].first, 100u * (i + 1));
        EXPECT_TRUE(timerShots()[i].second);
    }
}

TEST_F(MessageBoxTest, PostedMessagesAndScriptedActionsRunWhileTheBoxIsOpen) {
    HWND hwnd = ShownWindow();
    bool ranInside = false;
    hl::At(40, [&] {
        ranInside = hl::MessageBoxes().back().open;
        PostMessageW(hwnd, WM_APP, 0, 0);
    });
    AnswerWith(100, Dismissal::Enter);
    MessageBoxW(hwnd, L"text", L"caption", MB_OK);
    EXPECT_TRUE(ranInside);
    // No Drain came before this count, so the box's own loop must have dispatched the message.
    EXPECT_EQ(CountOf(WM_APP), 1);
}

TEST_F(MessageBoxTest, OwnerTakesNoInputWhileTheBoxIsOpen) {
    HWND hwnd = ShownWindow();
    // At 10 the box, open from 0 to 100, has disabled its owner, so none of these three inputs may
    // reach it.
    hl::At(10, [hwnd] {
        EXPECT_FALSE(hl::IsEnabled(hwnd));
        hl::Click(hwnd, 50, 50);
        hl::KeyDown(hwnd, VK_ESCAPE);
        hl::Close(hwnd);
    });
    AnswerWith(100, Dismissal::Ok);
    MessageBoxW(hwnd, L"text", L"caption", MB_OK);
    EXPECT_EQ(CountOf(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(CountOf(WM_KEYDOWN), 0);
    EXPECT_EQ(CountOf(WM_CLOSE), 0);
    // Nothing was kept back for after the box either; later input arrives again.
    EXPECT_TRUE(Drain().empty());
    hl::Click(hwnd, 50, 50);
    Drain();
    EXPECT_EQ(CountOf(WM_LBUTTONDOWN), 1);
    // DefWindowProcW destroys a window on WM_CLOSE, so a close kept back and delivered later would
    // show here.
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(MessageBoxTest, InputWaitingWhenTheBoxOpensIsDropped) {
    HWND hwnd = ShownWindow();
    // Queued while the owner is still enabled, yet it must not survive the box.
    hl::Click(hwnd, 5, 5);
    AnswerWith(10, Dismissal::Ok);
    MessageBoxW(hwnd, L"text", L"caption", MB_OK);
    Drain();
    EXPECT_EQ(CountOf(WM_LBUTTONDOWN), 0);
}

TEST_F(MessageBoxTest, WhatWasDrawnOnAWindowDcShowsBeforeTheBoxOpens) {
    HWND hwnd = ShownWindow();
    HDC dc = GetDC(hwnd);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT area{10, 20, 30, 40};
    FillRect(dc, &area, red);
    // Counted after the fill, so the one extra present found later belongs to the opening of the
    // box and not to FillRect.
    const int presentsBefore = hl::PresentCount();
    // No real count is negative, so this value shows an answerer that was never called.
    int presentsAtOpen = -1;
    COLORREF inside = 0;
    COLORREF outside = 0;
    hl::SetMessageBoxAnswerer([&](const hl::MessageBoxRecord&) {
        presentsAtOpen = hl::PresentCount();
        // The filled area spans x 10 to 29 and y 20 to 39, so (15, 25) lies inside it and (35, 25)
        // to its right.
        inside = hl::LastFrame().Color(15, 25);
        outside = hl::LastFrame().Color(35, 25);
        return hl::MessageBoxAnswer{50, Dismissal::Ok};
    });
    MessageBoxW(hwnd, L"text", L"caption", MB_OK);
    EXPECT_EQ(presentsAtOpen, presentsBefore + 1);
    EXPECT_COLOUR(inside, RGB(255, 0, 0));
    EXPECT_COLOUR(outside, RGB(128, 128, 128));  // the class background
    // Shown once: giving the DC back after the box shows nothing new.
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(hl::PresentCount(), presentsBefore + 1);
    DeleteObject(red);
}

TEST_F(MessageBoxTest, QuitEndsTheBoxAndIsPostedAgain) {
    HWND hwnd = ShownWindow();
    // The quit comes at 50 and cuts short a box due to stay until 1000.
    hl::At(50, [] { PostQuitMessage(3); });
    AnswerWith(1000, Dismissal::Ok);
    EXPECT_EQ(MessageBoxW(hwnd, L"text", L"caption", MB_OK), IDOK);
    EXPECT_EQ(hl::Now(), 50u);
    EXPECT_EQ(hl::MessageBoxes().back().closedAt, 50u);
    MSG msg{};
    // The box's loop has used up the quit, so it must post it again with the same code, or the
    // program's main loop would never end.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageBoxTest, BoxWithoutAnswererClosesAtOnce) {
    HWND hwnd = ShownWindow();
    hl::SetTime(20);
    EXPECT_EQ(MessageBoxW(hwnd, L"a", L"b", MB_OK), IDOK);
    // Without an answerer the box takes no time on the clock.
    EXPECT_EQ(hl::Now(), 20u);
    EXPECT_EQ(hl::MessageBoxes().back().closedAt, 20u);
}

TEST_F(MessageBoxTest, BoxOpenedFromATimerInsideABoxNests) {
    HWND hwnd = ShownWindow();
    SetTimer(hwnd, 0, 30, [](HWND h, UINT, UINT_PTR id, DWORD) {
        // Killed before the inner box opens; otherwise the timer would be due again at 60, with
        // the outer box still open, and add a third record.
        KillTimer(h, id);
        MessageBoxW(h, L"inner", L"c", MB_OK);
    });
    hl::SetMessageBoxAnswerer([](const hl::MessageBoxRecord& box) {
        // The inner box runs from 30 to 50. The outer one still closes at 100, not 120, because
        // its time goes on while the inner box is open.
        return hl::MessageBoxAnswer{box.text == L"outer" ? 100u : 20u, Dismissal::Ok};
    });
    MessageBoxW(hwnd, L"outer", L"c", MB_OK);
    ASSERT_EQ(hl::MessageBoxes().size(), 2u);
    EXPECT_EQ(hl::MessageBoxes()[1].openedAt, 30u);
    EXPECT_EQ(hl::MessageBoxes()[1].closedAt, 50u);
    EXPECT_EQ(hl::MessageBoxes()[0].closedAt, 100u);
    EXPECT_TRUE(hl::IsEnabled(hwnd));
}

}  // namespace
}  // namespace layer_test
