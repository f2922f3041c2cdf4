// Cost of a burst of input through the layer's message queue: N clicks and
// keys put in the queue as the window system would, then taken out and
// dispatched. Each message should cost the same whatever N is.
#include <benchmark/benchmark.h>
#include <win32_layer/headless.h>

#include <windows.h>

namespace {

namespace hl = w32layer::headless;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static long long handled = 0;
    handled += message == WM_LBUTTONDOWN || message == WM_KEYDOWN ? 1 : 0;
    benchmark::DoNotOptimize(handled);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(const wchar_t* className) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = hl::Instance();
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, className, L"Burst", WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                CW_USEDEFAULT, 320, 240, nullptr, nullptr, hl::Instance(), nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return hwnd;
}

// Queues `count` input messages, alternating clicks (two messages each) and key presses.
void QueueBurst(HWND hwnd, int count) {
    for (int i = 0; i < count; i += 2) {
        if ((i / 2) % 2 == 0) {
            hl::Click(hwnd, 600, 300);
        } else {
            hl::PressKey(hwnd, 'A');
        }
    }
}

int Drain() {
    int taken = 0;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
        ++taken;
    }
    return taken;
}

void BM_InputBurst(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    hl::Reset();
    HWND hwnd = MakeWindow(L"BurstWindow");
    Drain();
    for (auto _ : state) {
        QueueBurst(hwnd, count);
        if (Drain() != count) {
            state.SkipWithError("the burst did not come out whole");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
    hl::Reset();
}
BENCHMARK(BM_InputBurst)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same burst shared by two windows, one of which then stops taking input
// (as an owner does when its message box opens): its half is dropped at once.
void BM_InputBurstHalfDropped(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    hl::Reset();
    HWND kept = MakeWindow(L"BurstKept");
    HWND dropped = MakeWindow(L"BurstDropped");
    Drain();
    for (auto _ : state) {
        for (int i = 0; i < count; i += 2) {
            hl::Click((i / 2) % 2 == 0 ? kept : dropped, 10, 10);
        }
        EnableWindow(dropped, FALSE);
        if (Drain() != count / 2) {
            state.SkipWithError("the wrong input came out");
            break;
        }
        EnableWindow(dropped, TRUE);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
    hl::Reset();
}
BENCHMARK(BM_InputBurstHalfDropped)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
