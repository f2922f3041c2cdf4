// KERNEL32 calls of the Win32 subset.
//
// Left out: Sleep (a program waits with MsgWaitForMultipleObjects), threads,
// synchronisation objects, files, modules other than the program itself.
#pragma once

#include "win32/base.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Milliseconds since the layer started, 32-bit, wrapping after about 49.7 days.
DWORD WINAPI GetTickCount();
// Only nullptr (the program itself) is known.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
