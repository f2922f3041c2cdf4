// The switch of win32_layer/allocation_failure.h: the global operator new and
// delete of a test program, refusing the layer's allocations while it is on.
#include <win32_layer/allocation_failure.h>

#include "core/api_boundary.h"
#include "shared/say_once.h"

#include <cstdlib>
#include <new>

namespace {

bool g_failing = false;
std::size_t g_minimumBytes = 0;
int g_allowed = 0;
int g_refused = 0;

// Decides whether one allocation fails. Requests from outside the layer or below the minimum size
// pass without using up the allowance: after FailAllocations(1000, 2), two layer requests of 1000
// bytes or more succeed and the third is refused.
bool Refuse(std::size_t size) {
    if (!g_failing || !w32layer::core::InLayerCode() || size < g_minimumBytes) {
        return false;
    }
    if (g_allowed > 0) {
        --g_allowed;
        return false;
    }
    ++g_refused;
    return true;
}

void* Allocate(std::size_t size) {
    if (Refuse(size)) {
        // A refusal throws at once, without running the new handler, which could do nothing about
        // it.
        throw std::bad_alloc();
    }
    for (;;) {
        // malloc(0) may return null, which would look like a failure, so an empty request takes
        // one byte.
        if (void* memory = std::malloc(size != 0 ? size : 1)) {
            return memory;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        // The handler may free memory, throw or end the program; if it returns, the allocation is
        // tried again.
        handler();
    }
}

}  // namespace

namespace w32layer::testing {

void FailAllocations(std::size_t minimumBytes, int allowed) {
    g_failing = true;
    g_minimumBytes = minimumBytes;
    g_allowed = allowed;
    g_refused = 0;
}

void StopFailingAllocations() {
    // The count stays, so a test can read it after switching the failures off.
    g_failing = false;
}

int RefusedAllocations() {
    return g_refused;
}

void ForgetSaidTroubles() {
    // The qualification picks the layer's function; the bare name would find this one and recurse
    // for ever.
    w32layer::ForgetSaidTroubles();
}

}  // namespace w32layer::testing

void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Allocate takes its memory from malloc, so every form of delete must return it with free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
