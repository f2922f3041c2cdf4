// For the layer's tests: makes the layer run out of memory on purpose, to
// show that its Win32 functions then return their failure values (NULL,
// FALSE, 0) and leave no half-made object behind.
//
// Only the layer's own allocations fail: those made inside a Win32 function,
// not those of the program's window procedures and timer callbacks that it
// calls, nor the test's own. Link the test with win32_layer_testing, which
// replaces the global operator new for this; never link a program with it.
#pragma once

#include <cstddef>

namespace w32layer::testing {

// From now on every allocation of at least minimumBytes that the layer makes
// throws std::bad_alloc inside the layer, once the next `allowed` of them
// have been given what they asked for.
void FailAllocations(std::size_t minimumBytes = 0, int allowed = 0);
void StopFailingAllocations();
// Allocations refused since the last FailAllocations.
int RefusedAllocations();

// The layer tells of a lasting trouble (memory short, say) once per process;
// after this it tells again, as a fresh process would.
void ForgetSaidTroubles();

}  // namespace w32layer::testing
