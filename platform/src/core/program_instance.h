#pragma once

#include <windows.h>

namespace w32layer::core {

// The instance handle given to WinMain, and GetModuleHandleW(nullptr).
HINSTANCE ProgramInstance();
// A steady millisecond clock, wrapping at 2^32.
DWORD SteadyMilliseconds();

}  // namespace w32layer::core
