// The browser build catches no C++ exception (emscripten's default), so a
// throw there ends the program as an uncaught one does: through abort(),
// which the page reports as a failure. Said here once, the code that would
// make an exception object and unwind is not downloaded.
#include <cstddef>
#include <cstdlib>

extern "C" void* __cxa_allocate_exception(std::size_t) noexcept {
    std::abort();
}

extern "C" [[noreturn]] void __cxa_throw(void*, void*, void (*)(void*)) {
    std::abort();
}
