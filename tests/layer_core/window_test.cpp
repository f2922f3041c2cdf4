// Windows: client size, creation and paint messages, closing, input packing,
// resizing and minimising.
#include "layer_fixture.h"
#include "colour_check.h"

#include <algorithm>

namespace layer_test {
namespace {

// The colour the tests expect wherever the background was erased with the class brush.
constexpr COLORREF kGray = RGB(128, 128, 128);

// Reduces the log to message numbers in arrival order, so a test can compare a whole sequence at
// once.
std::vector<UINT> MessagesOf(const std::vector<Logged>& log) {
    std::vector<UINT> messages;
    for (const Logged& entry : log) {
        messages.push_back(entry.message);
    }
    return messages;
}

bool Contains(const std::vector<UINT>& messages, UINT message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// Draws through a window DC, outside WM_PAINT, so pixels painted here are not redrawn by the
// procedure. The brush can go right after FillRect because it was never selected into the DC.
void Paint(HWND hwnd, const RECT& area, COLORREF colour) {
    HDC hdc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &area, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, hdc);
}

TEST_F(LayerTest, ClientAreaLeavesWindowsTenFrame) {
    struct Case {
        DWORD style;
        int width, height, clientWidth, clientHeight;
    };
    // A framed style loses 16 in width and 39 in height: 100 x 100 leaves 84 x 61. WS_POPUP alone
    // has no frame and keeps its full size.
    const Case cases[] = {
        {kGameStyle, 800, 480, 784, 441},
        {WS_OVERLAPPEDWINDOW, 640, 480, 624, 441},
        {WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 100, 100, 84, 61},
        {WS_POPUP, 300, 200, 300, 200},
        {kGameStyle, 10, 10, 0, 0},  // smaller than the frame: nothing left, nothing negative
    };
    for (const Case& c : cases) {
        HWND hwnd = CreateWindowExW(0, L"LayerTest", L"", c.style, CW_USEDEFAULT, CW_USEDEFAULT,
                                    c.width, c.height, nullptr, nullptr, hl::Instance(), nullptr);
        ASSERT_NE(hwnd, nullptr);
        // Filled with -1 so that a field the call leaves untouched fails the checks.
        RECT client{-1, -1, -1, -1};
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        EXPECT_EQ(client.right, c.clientWidth) << c.width << "x" << c.height;
        EXPECT_EQ(client.bottom, c.clientHeight) << c.width << "x" << c.height;
        // The outer size stays as asked even when the frame does not fit, as with 10 x 10.
        EXPECT_EQ(hl::OuterSize(hwnd).cx, c.width);
        EXPECT_EQ(hl::OuterSize(hwnd).cy, c.height);
    }
}

TEST_F(LayerTest, CreationShowAndFirstPaintReachTheProcedureBeforeTheCallsReturn) {
    HWND hwnd = CreateWindowExW(0, L"LayerTest", L"Title", kGameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                800, 480, nullptr, nullptr, hl::Instance(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    auto created = MessagesOf(Log());
    ASSERT_GE(created.size(), 2u);
    EXPECT_EQ(created[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(created[1], static_cast<UINT>(WM_CREATE));
    EXPECT_FALSE(Contains(created, WM_PAINT));  // not visible yet
    EXPECT_EQ(hl::WindowTitle(hwnd), L"Title");

    Log().clear();
    // The return value tells whether the window was visible before the call, not whether it
    // succeeded.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));  // was hidden
    EXPECT_TRUE(Contains(MessagesOf(Log()), WM_SHOWWINDOW));

    Log().clear();
    // Taken before the update, so the check below counts only the presents that UpdateWindow
    // causes.
    const int presents = hl::PresentCount();
    UpdateWindow(hwnd);
    auto painted = MessagesOf(Log());
    // UpdateWindow calls the procedure directly, without the queue. The erase comes second because
    // the default painting asks for it while it handles WM_PAINT.
    EXPECT_EQ(painted, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(hl::NeedsPaint(hwnd));
    // The default painting filled the client area with the class brush and showed it.
    EXPECT_EQ(hl::PresentCount(), presents + 1);
    const auto& frame = hl::LastFrame();
    ASSERT_EQ(frame.width, 784);
    ASSERT_EQ(frame.height, 441);
    EXPECT_COLOUR(frame.Color(0, 0), kGray);
    // The last pixel of the 784 x 441 client area, so the fill covered all of it.
    EXPECT_COLOUR(frame.Color(783, 440), kGray);
    // Nothing is left for the queue.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(LayerTest, CreationCanBeRefused) {
    struct Case {
        UINT refuse;
        LRESULT result;
        bool destroyed;  // WM_DESTROY sent on the way out
    };
    // Each message has its own way to refuse: FALSE from WM_NCCREATE, -1 from WM_CREATE. Only the
    // second comes late enough that the window is also sent WM_DESTROY.
    const Case cases[] = {{WM_NCCREATE, FALSE, false}, {WM_CREATE, -1, true}};
    for (const Case& c : cases) {
        // Static so that the lambda can read it without a capture, which it must not have if it is
        // to serve as a window procedure.
        static Case current;
        current = c;
        // A separate class name per case, since a name already registered cannot be registered
        // again for the same instance.
        const std::wstring name = L"Refuse" + std::to_wstring(c.refuse);
        RegisterClassFor(
            name.c_str(),
            [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                Log().push_back(Logged{hwnd, message, wParam, lParam, 0});
                if (message == current.refuse) {
                    return current.result;
                }
                return DefWindowProcW(hwnd, message, wParam, lParam);
            },
            0);
        Log().clear();
        HWND hwnd = CreateWindowExW(0, name.c_str(), L"", kGameStyle, 0, 0, 200, 200, nullptr,
                                    nullptr, hl::Instance(), nullptr);
        EXPECT_EQ(hwnd, nullptr);
        EXPECT_EQ(Contains(MessagesOf(Log()), WM_DESTROY), c.destroyed);
        // The refused window must not stay behind as the main window.
        EXPECT_TRUE(hl::MainWindow() == nullptr);
    }
}

TEST_F(LayerTest, WindowDestroyedOutsideSeesDestroyAndEndsAWait) {
    // A procedure that posts nothing: only the sent WM_DESTROY can end the wait.
    RegisterClassFor(
        L"Quiet",
        [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            Log().push_back(Logged{hwnd, message, wParam, lParam, 0});
            return DefWindowProcW(hwnd, message, wParam, lParam);
        },
        0);
    HWND hwnd = ShownWindow(800, 480, kGameStyle, L"Quiet");
    const DWORD start = hl::Now();
    hl::After(100, [hwnd] { hl::DestroyFromOutside(hwnd); });
    // QS_ALLINPUT includes QS_SENDMESSAGE, so the wait ends at 100 ms, when the window is
    // destroyed, and not at its limit of 5000.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(hl::Now() - start, 100u);
    EXPECT_FALSE(IsWindow(hwnd));
    auto messages = MessagesOf(Log());
    EXPECT_TRUE(Contains(messages, WM_DESTROY));
    EXPECT_TRUE(Contains(messages, WM_NCDESTROY));
    // Without QS_SENDMESSAGE the wait is not about it.
    HWND second = ShownWindow(800, 480, kGameStyle, L"Quiet");
    hl::After(100, [second] { hl::DestroyFromOutside(second); });
    // QS_INPUT covers only posted input, so the wait runs its full 500 ms although the window went
    // at 100, as the next check shows.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_INPUT), WAIT_TIMEOUT);
    EXPECT_FALSE(IsWindow(second));
}

TEST_F(LayerTest, UnknownClassGivesNoWindow) {
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", kGameStyle, 0, 0, 100, 100, nullptr, nullptr,
                              hl::Instance(), nullptr),
              nullptr);
}

TEST_F(LayerTest, DefaultCloseDestroysTheWindow) {
    HWND hwnd = ShownWindow();
    hl::Close(hwnd);  // the caption's close button
    auto seen = Drain();
    // WM_CLOSE and WM_QUIT come through the queue. WM_DESTROY is sent straight to the procedure,
    // so it has to be looked for in the log instead.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
    auto messages = MessagesOf(Log());
    auto close = std::find(messages.begin(), messages.end(), static_cast<UINT>(WM_CLOSE));
    auto destroy = std::find(messages.begin(), messages.end(), static_cast<UINT>(WM_DESTROY));
    ASSERT_NE(close, messages.end());
    ASSERT_NE(destroy, messages.end());
    EXPECT_LT(close, destroy);
    EXPECT_FALSE(IsWindow(hwnd));
    // The handle is dead by now, so a second destroy must fail.
    EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST_F(LayerTest, ClassesAreUnregisteredWithTheirInstanceOnceTheirWindowsAreGone) {
    HWND hwnd = ShownWindow();
    EXPECT_FALSE(UnregisterClassW(L"LayerTest", hl::Instance()));  // a window still uses it
    DestroyWindow(hwnd);
    EXPECT_FALSE(UnregisterClassW(L"LayerTest", nullptr));        // another instance
    EXPECT_TRUE(UnregisterClassW(L"layertest", hl::Instance()));  // names ignore case
    // Repeats the call that has just succeeded: the class is gone, so it fails, and so does
    // creating a window from it.
    EXPECT_FALSE(UnregisterClassW(L"LayerTest", hl::Instance()));
    EXPECT_EQ(CreateWindowExW(0, L"LayerTest", L"", kGameStyle, 0, 0, 100, 100, nullptr, nullptr,
                              hl::Instance(), nullptr),
              nullptr);
}

TEST_F(LayerTest, ClickCoordinatesArePackedAsSignedWords) {
    struct Case {
        int x, y;
    };
    // The values reach both ends of a signed 16-bit word. -300 travels as 0xFED4 and must read
    // back as -300.
    const Case cases[] = {{0, 0},     {25, 25},    {783, 440},    {-1, -1},
                          {-300, 12}, {5, -32768}, {32767, 32767}};
    HWND hwnd = ShownWindow();
    for (const Case& c : cases) {
        Log().clear();
        hl::Click(hwnd, c.x, c.y);
        Drain();
        // One click makes two messages. MK_LBUTTON is set in the press, while the button is down,
        // and no longer in the release.
        ASSERT_EQ(Log().size(), 2u);
        EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
        EXPECT_EQ(Log()[1].message, static_cast<UINT>(WM_LBUTTONUP));
        EXPECT_EQ(Log()[1].wParam, 0u);
        for (const Logged& entry : Log()) {
            EXPECT_EQ(static_cast<short>(LOWORD(entry.lParam)), c.x);
            EXPECT_EQ(static_cast<short>(HIWORD(entry.lParam)), c.y);
            // In a 64-bit LPARAM the upper half must stay zero. Sign extension of the packed value
            // for -1,-1 would fill it with ones.
            EXPECT_EQ(entry.lParam & ~static_cast<LPARAM>(0xFFFFFFFF), 0);
        }
    }
    // A raw button message passes its words through untouched.
    Log().clear();
    // 0xFFF6 would read as -10 if taken for a coordinate; here only the unchanged bits count.
    const LPARAM raw = MAKELPARAM(0xFFF6, 0x1234);
    hl::LButtonDownRaw(hwnd, raw, MK_LBUTTON | MK_SHIFT);
    Drain();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].lParam, raw);
    EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
}

TEST_F(LayerTest, KeyMessagesCarryRepeatScanCodeAndStateBits) {
    struct Case {
        WPARAM key;
        bool repeat;
        DWORD lParam;
    };
    // The low word is the repeat count, 1. Bits 16 to 23 hold the scan code, bit 24 marks an
    // extended key and bit 30 a key that was already down. So 'A' held is 0x40000000 + 0x1E0000 +
    // 1, and VK_LEFT has bit 24 set beside scan code 0x4B.
    const Case cases[] = {
        {VK_ESCAPE, false, 0x00010001u}, {VK_ESCAPE, true, 0x40010001u},
        {VK_RETURN, false, 0x001C0001u}, {VK_SPACE, false, 0x00390001u},
        {'A', true, 0x401E0001u},        {VK_LEFT, false, 0x014B0001u},
    };
    HWND hwnd = ShownWindow();
    for (const Case& c : cases) {
        Log().clear();
        hl::KeyDown(hwnd, c.key, c.repeat);
        Drain();
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(Log()[0].wParam, c.key);
        // Cut to 32 bits, since the state bits fill only the low half of a 64-bit LPARAM.
        EXPECT_EQ(static_cast<DWORD>(Log()[0].lParam), c.lParam) << c.key;
    }
    Log().clear();
    hl::KeyUp(hwnd, VK_ESCAPE);
    Drain();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_KEYUP));
    // A release sets bit 30, the key was down, and bit 31, it is going up: 0xC0000000 plus scan
    // code 1 and count 1.
    EXPECT_EQ(static_cast<DWORD>(Log()[0].lParam), 0xC0010001u);
}

TEST_F(LayerTest, ResizeKeepsThePictureAndPaintsOnlyWhatIsNew) {
    HWND hwnd = ShownWindow(400, 300);  // client 384 x 261
    Paint(hwnd, RECT{0, 0, 384, 261}, RGB(255, 0, 0));
    // Takes the new client size, not the outer one, so the area grows from 384 x 261 to 500 x 320.
    hl::Resize(hwnd, 500, 320);
    ASSERT_FALSE(Log().empty());
    // Checked before Drain, because WM_SIZE must reach the procedure during the resize itself;
    // only the WM_PAINT waits in the queue.
    EXPECT_EQ(Log().back().message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(Log().back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(Log().back().lParam, MAKELPARAM(500, 320));
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 320);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_PAINT});
    auto pixels = hl::CurrentPixels(hwnd);
    ASSERT_EQ(pixels.width, 500);
    ASSERT_EQ(pixels.height, 320);
    EXPECT_COLOUR(pixels.Color(0, 0), RGB(255, 0, 0));
    // The old picture ends at column 383 and row 260. Column 384 and row 261 are the first
    // uncovered ones and must show the background.
    EXPECT_COLOUR(pixels.Color(383, 260), RGB(255, 0, 0));
    EXPECT_COLOUR(pixels.Color(384, 0), kGray);
    EXPECT_COLOUR(pixels.Color(0, 261), kGray);
    EXPECT_COLOUR(pixels.Color(499, 319), kGray);
    EXPECT_EQ(hl::LastFrame().width, 500);

    // Shrinking uncovers nothing and keeps what stays visible.
    hl::Resize(hwnd, 200, 100);
    EXPECT_TRUE(Drain().empty());
    pixels = hl::CurrentPixels(hwnd);
    ASSERT_EQ(pixels.width, 200);
    EXPECT_COLOUR(pixels.Color(199, 99), RGB(255, 0, 0));
}

TEST_F(LayerTest, RedrawClassStylesRepaintEverythingOnResize) {
    RegisterClassFor(L"Redraw", LoggingProc, CS_HREDRAW | CS_VREDRAW);
    HWND hwnd = ShownWindow(400, 300, kGameStyle, L"Redraw");
    Paint(hwnd, RECT{0, 0, 384, 261}, RGB(255, 0, 0));
    // Only the width changes, from 384 to 390. With these class styles that is enough to erase the
    // whole client area, so the red at 0,0 disappears, unlike in the test above.
    hl::Resize(hwnd, 390, 261);
    Drain();
    EXPECT_COLOUR(hl::CurrentPixels(hwnd).Color(0, 0), kGray);
}

TEST_F(LayerTest, MinimisedWindowKeepsItsSizeAndPixels) {
    HWND hwnd = ShownWindow();
    Paint(hwnd, RECT{10, 10, 20, 20}, RGB(0, 0, 255));
    hl::Minimize(hwnd);
    EXPECT_TRUE(hl::IsMinimized(hwnd));
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back().message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(Log().back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    RECT client{};
    GetClientRect(hwnd, &client);
    // Minimising leaves the client area at its normal 784 x 441, although WM_SIZE has just
    // reported the window as minimised.
    EXPECT_EQ(client.right, 784);
    EXPECT_EQ(client.bottom, 441);
    // Drawing goes on while minimised; the present says so.
    Paint(hwnd, RECT{30, 30, 40, 40}, RGB(0, 255, 0));
    EXPECT_TRUE(hl::LastFrame().minimized);
    // A minimised window is not painted.
    InvalidateRect(hwnd, nullptr, TRUE);
    EXPECT_TRUE(Drain().empty());
    hl::Restore(hwnd);
    EXPECT_FALSE(hl::IsMinimized(hwnd));
    EXPECT_EQ(Log().back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // Read before the Drain below, because the pending paint erases the background and would cover
    // both squares.
    auto pixels = hl::CurrentPixels(hwnd);
    EXPECT_COLOUR(pixels.Color(15, 15), RGB(0, 0, 255));
    EXPECT_COLOUR(pixels.Color(35, 35), RGB(0, 255, 0));
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_PAINT});
}

TEST_F(LayerTest, SharedIconsAndCursorsNeedNoModule) {
    EXPECT_NE(LoadIconW(nullptr, IDI_WINLOGO), nullptr);
    // Shared icons have one handle however often they are loaded, so callers do not destroy them.
    EXPECT_EQ(LoadIconW(nullptr, IDI_WINLOGO), LoadIconW(nullptr, IDI_WINLOGO));
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), hl::Instance());
}

}  // namespace
}  // namespace layer_test
