// The window core when memory runs out: each function returns its Win32
// failure value and leaves nothing half made, whichever allocation fails; and
// what the program's own callbacks throw still reaches the program unchanged.
#include "layer_fixture.h"

#include <win32_layer/allocation_failure.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace layer_test {
namespace {

namespace fail = w32layer::testing;

class OutOfMemory : public LayerTest {
  protected:
    void TearDown() override {
        fail::StopFailingAllocations();
        LayerTest::TearDown();
    }

    // Runs call with its first, second, ... allocation refused, until it needs
    // no more than were let through. After each refusal, check() must hold.
    static void EachAllocationFails(const std::function<bool()>& call,
                                    const std::function<void()>& check) {
        int refusals = 0;
        for (int allowed = 0; allowed < 10000; ++allowed) {
            fail::FailAllocations(0, allowed);
            const bool succeeded = call();
            fail::StopFailingAllocations();
            if (fail::RefusedAllocations() == 0) {
                EXPECT_TRUE(succeeded) << "with every allocation granted";
                EXPECT_GT(refusals, 0) << "the call allocates nothing, so nothing was tried";
                return;
            }
            ++refusals;
            SCOPED_TRACE("allocation " + std::to_string(allowed) + " refused");
            EXPECT_FALSE(succeeded);
            check();
        }
        ADD_FAILURE() << "the call never stops allocating";
    }
};

TEST_F(OutOfMemory, CreateWindowExWGivesNullAndNoWindow) {
    EachAllocationFails(
        [] {
            return CreateWindowExW(0, L"LayerTest", L"A title longer than a short string",
                                   kGameStyle, CW_USEDEFAULT, CW_USEDEFAULT, 800, 480, nullptr,
                                   nullptr, hl::Instance(), nullptr) != nullptr;
        },
        [] {
            EXPECT_EQ(hl::MainWindow(), nullptr);
            // A window that was never made sent nothing but, at most, its refusal.
            EXPECT_EQ(CountOf(WM_CREATE), CountOf(WM_DESTROY));
        });
    EXPECT_NE(hl::MainWindow(), nullptr);
}

TEST_F(OutOfMemory, RegisterClassExWGivesZeroAndNoClass) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = LoggingProc;
    wc.hInstance = hl::Instance();
    wc.lpszClassName = L"A class name longer than a short string";
    EachAllocationFails([&] { return RegisterClassExW(&wc) != 0; },
                        [&] {
                            EXPECT_EQ(
                                CreateWindowExW(0, wc.lpszClassName, L"", kGameStyle, 0, 0, 100,
                                                100, nullptr, nullptr, hl::Instance(), nullptr),
                                nullptr);
                        });
}

TEST_F(OutOfMemory, PostMessageWAndSetTimerGiveFailureAndQueueNothing) {
    HWND hwnd = ShownWindow();
    // A queue that already holds something must grow for the next one.
    for (int i = 0; i < 200; ++i) {
        PostMessageW(hwnd, WM_USER, 0, 0);
        SetTimer(hwnd, 100 + i, 1000, nullptr);
    }
    fail::FailAllocations();
    BOOL posted = TRUE;
    for (int i = 0; i < 1000 && posted; ++i) {
        posted = PostMessageW(hwnd, WM_USER + 1, 0, 0);
    }
    UINT_PTR timer = 1;
    for (int i = 0; i < 1000 && timer != 0; ++i) {
        timer = SetTimer(hwnd, 1000 + i, 10, nullptr);
    }
    fail::StopFailingAllocations();
    EXPECT_EQ(posted, FALSE);
    EXPECT_EQ(timer, 0u);
    // What was refused never arrives; what came before still does.
    Drain();
    EXPECT_EQ(CountOf(WM_USER), 200);
    const int accepted = CountOf(WM_USER + 1);
    EXPECT_LT(accepted, 1000);
    hl::Advance(20);
    Log().clear();
    Drain();
    // Only timers of 10 ms that were accepted fire.
    EXPECT_LT(CountOf(WM_TIMER), 1000);
    EXPECT_TRUE(PostMessageW(hwnd, WM_USER + 2, 0, 0));
}

TEST_F(OutOfMemory, AMessageBoxThatCannotBeShownIsWrittenToStandardError) {
    HWND hwnd = ShownWindow();
    ::testing::internal::CaptureStderr();
    fail::FailAllocations();
    const int result =
        MessageBoxW(hwnd, L"A warning the program gives.", L"Nekoflip", MB_OK | MB_ICONWARNING);
    fail::StopFailingAllocations();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_GT(fail::RefusedAllocations(), 0);
    EXPECT_EQ(result, 0);  // MessageBoxW's failure
    EXPECT_EQ(written, "Nekoflip: A warning the program gives.\n");
    // The owner takes input again, and a box can be shown once memory is back.
    EXPECT_TRUE(hl::IsEnabled(hwnd));
    EXPECT_EQ(MessageBoxW(hwnd, L"A notice the program gives.", L"Nekoflip", MB_OK), IDOK);
    ASSERT_FALSE(hl::MessageBoxes().empty());
    EXPECT_EQ(hl::MessageBoxes().back().text, L"A notice the program gives.");
}

TEST_F(OutOfMemory, AResizeThatCannotGetItsPixelsKeepsTheOldSize) {
    HWND hwnd = ShownWindow();
    fail::FailAllocations(1 << 20);
    hl::Resize(hwnd, 1900, 1000);  // as the window system reports it
    fail::StopFailingAllocations();
    EXPECT_GT(fail::RefusedAllocations(), 0);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 784);
    EXPECT_EQ(client.bottom, 441);
    EXPECT_EQ(hl::CurrentPixels(hwnd).pixels.size(), 784u * 441u);
}

// ---- The windows' own notice -----------------------------------------------------------------

constexpr std::uint32_t kNoticeBand = 0x800000;
constexpr std::uint32_t kNoticeInk = 0xFFFFFF;
constexpr std::uint32_t kGreen = 0x008000;

// A frame as the game draws one: a back buffer the client area's size, filled
// green and copied to the window; false when the back buffer cannot be had.
bool DrawFrame(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    HDC window = GetDC(hwnd);
    HDC back = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, client.right, client.bottom);
    SelectObject(back, bitmap);
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(back, &client, green);
    if (bitmap != nullptr) {
        BitBlt(window, 0, 0, client.right, client.bottom, back, 0, 0, SRCCOPY);
    }
    DeleteObject(green);
    DeleteDC(back);
    DeleteObject(bitmap);
    ReleaseDC(hwnd, window);
    return bitmap != nullptr;
}

// The memory of the last back buffer is kept for the next one of its size;
// a bitmap of another size takes its place, so the next frame's must be had anew.
void ForgetSpareBackBuffer(HWND hwnd) {
    HDC window = GetDC(hwnd);
    DeleteObject(CreateCompatibleBitmap(window, 3, 3));
    ReleaseDC(hwnd, window);
}

// Memory runs short for the back buffer alone, as it does first.
bool DrawFrameShortOfMemory(HWND hwnd) {
    ForgetSpareBackBuffer(hwnd);
    fail::FailAllocations(1 << 16);
    const bool drawn = DrawFrame(hwnd);
    fail::StopFailingAllocations();
    return drawn;
}

// Rows from the top down that are the notice's band, in the first column.
int BandRows(const hl::Frame& frame) {
    int rows = 0;
    while (rows < frame.height && frame.Pixel(0, rows) == kNoticeBand) {
        ++rows;
    }
    return rows;
}

int InkPixels(const hl::Frame& frame, int rows) {
    int ink = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            ink += frame.Pixel(x, y) == kNoticeInk ? 1 : 0;
        }
    }
    return ink;
}

// Memory runs short for a frame: the window shows why across its top, though
// nothing more can be allocated; the next whole frame covers it, even one
// whose calls are those of the frame before the notice.
TEST_F(OutOfMemory, AFrameThatCannotBeDrawnLeavesTheNoticeInTheWindowUntilTheNextOne) {
    HWND hwnd = ShownWindow();
    ASSERT_TRUE(DrawFrame(hwnd));
    EXPECT_FALSE(DrawFrameShortOfMemory(hwnd));
    // Nothing at all can be allocated now: the notice is written all the same
    // (its present, which the headless backend records in a copy, fails).
    fail::FailAllocations();
    MSG msg{};
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    fail::StopFailingAllocations();
    const hl::Frame shown = hl::CurrentPixels(hwnd);
    const int band = BandRows(shown);
    EXPECT_GT(band, 14);
    EXPECT_LT(band, 60);
    EXPECT_GT(InkPixels(shown, band), 200);
    EXPECT_EQ(shown.Pixel(shown.width / 2, shown.height / 2), kGreen);

    // Presented where memory allows; once, not again at every look.
    ASSERT_TRUE(DrawFrame(hwnd));
    EXPECT_FALSE(DrawFrameShortOfMemory(hwnd));
    const int presents = hl::PresentCount();
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(hl::PresentCount(), presents + 1);
    EXPECT_GT(InkPixels(hl::LastFrame(), BandRows(hl::LastFrame())), 200);
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(hl::PresentCount(), presents + 1);

    // The same frame as before the notice covers it.
    ASSERT_TRUE(DrawFrame(hwnd));
    EXPECT_EQ(BandRows(hl::LastFrame()), 0);
    EXPECT_EQ(InkPixels(hl::LastFrame(), hl::LastFrame().height), 0);
}

// A narrow window (a box) takes the notice on two lines; a scaled one in the
// device pixels it is shown from.
TEST_F(OutOfMemory, TheNoticeFitsANarrowWindowAndAScaledOne) {
    struct Case {
        const char* name;
        int width;
        double scale;
        int lines;
    };
    const Case cases[] = {{"box", 200, 1.0, 2}, {"game at 200 %", 800, 2.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::Reset();
        RegisterClassFor(L"LayerTest", LoggingProc, 0);
        hl::SetScale(c.scale);
        HWND hwnd = ShownWindow(c.width, 200);
        ASSERT_TRUE(DrawFrame(hwnd));
        EXPECT_FALSE(DrawFrameShortOfMemory(hwnd));
        MSG msg{};
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        const hl::Frame device = hl::DevicePixels(hwnd);
        const int band = BandRows(device);
        // 5 x 7 letters on lines 10 font pixels apart, 4 above and below.
        const int fontPixel = std::max(device.width / 392, 1);
        EXPECT_EQ(band, (8 + (c.lines - 1) * 10 + 7) * fontPixel);
        EXPECT_GT(InkPixels(device, band), 150 * fontPixel * fontPixel);
        // No letter is cut off at the right: the last columns are the band's.
        for (int y = 0; y < band; ++y) {
            EXPECT_EQ(device.Pixel(device.width - 1, y), kNoticeBand) << "row " << y;
        }
    }
}

// ---- The program's own exceptions ------------------------------------------------------------

struct ProgramFault {
    int code;
};

LRESULT CALLBACK ThrowingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        throw ProgramFault{static_cast<int>(wParam)};
    }
    if (message == WM_USER + 1) {
        throw std::bad_alloc();  // the program's own allocation failed
    }
    if (message == WM_USER + 2) {
        // The program may allocate freely while the layer's allocations fail.
        std::string grown(1 << 20, 'x');
        return static_cast<LRESULT>(grown.size());
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A standard exception, which the layer would take for one of its own if it did not tell them
// apart.
void CALLBACK ThrowingTimer(HWND, UINT, UINT_PTR id, DWORD) {
    throw std::runtime_error("timer " + std::to_string(id));
}

class ProgramExceptions : public OutOfMemory {
  protected:
    void SetUp() override {
        OutOfMemory::SetUp();
        RegisterClassFor(L"Throwing", ThrowingProc, 0);
        hwnd_ = ShownWindow(800, 480, kGameStyle, L"Throwing");
    }
    HWND hwnd_ = nullptr;
};

TEST_F(ProgramExceptions, PassThroughSendAndDispatchUnchanged) {
    try {
        SendMessageW(hwnd_, WM_USER, 11, 0);
        ADD_FAILURE() << "SendMessageW swallowed the program's exception";
    } catch (const ProgramFault& fault) {
        EXPECT_EQ(fault.code, 11);
    }
    PostMessageW(hwnd_, WM_USER + 1, 0, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_THROW(DispatchMessageW(&msg), std::bad_alloc);
    // The layer is in order afterwards.
    EXPECT_TRUE(PostMessageW(hwnd_, WM_USER + 3, 0, 0));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
}

TEST_F(ProgramExceptions, ProgramCodeIsNotFailedByTheSwitch) {
    fail::FailAllocations();
    const LRESULT size = SendMessageW(hwnd_, WM_USER + 2, 0, 0);
    fail::StopFailingAllocations();
    EXPECT_EQ(size, 1 << 20);
}

TEST_F(ProgramExceptions, ATimerCallbackThrowingInsideAMessageBoxReachesTheCaller) {
    // The box stays open 500 ms; the timer fires inside its modal loop.
    hl::SetMessageBoxAnswerer([](const hl::MessageBoxRecord&) {
        return hl::MessageBoxAnswer{500, hl::Dismissal::Ok};
    });
    SetTimer(hwnd_, 42, 100, ThrowingTimer);
    try {
        MessageBoxW(hwnd_, L"A notice the program gives.", L"Nekoflip", MB_OK);
        ADD_FAILURE() << "MessageBoxW swallowed the program's exception";
    } catch (const std::runtime_error& fault) {
        EXPECT_STREQ(fault.what(), "timer 42");
    }
    // The box's owner was given back its input on the way out.
    EXPECT_TRUE(hl::IsEnabled(hwnd_));
}

}  // namespace
}  // namespace layer_test
