// The Win32 subset for hosts without Windows. A program written against the
// real <windows.h> builds unchanged as long as it stays within these calls.
//
// Windows and messages (win32/user.h):
//   RegisterClassExW, UnregisterClassW       style, procedure, background brush and instance
//                                            are kept; class and window extra bytes, menus and
//                                            class icons are ignored
//   CreateWindowExW, DestroyWindow           top-level windows only (no child windows, no
//                                            menus); the client area follows Windows 10's
//                                            frame at 96 DPI for WS_CAPTION | WS_THICKFRAME
//   ShowWindow, UpdateWindow, IsWindow, GetClientRect, InvalidateRect, ValidateRect,
//   BeginPaint, EndPaint, EnableWindow (no IsWindowEnabled)
//   DefWindowProcW                           WM_NCCREATE, WM_CLOSE, WM_PAINT, WM_ERASEBKGND;
//                                            anything else (WM_SYSCOMMAND too) returns 0
//   PeekMessageW, GetMessageW                no window or message-range filter; PM_REMOVE and
//                                            PM_NOREMOVE
//   TranslateMessage                         produces no WM_CHAR
//   DispatchMessageW, SendMessageW, PostMessageW, PostQuitMessage
//   SetTimer, KillTimer                      with or without a callback; no high-resolution
//                                            or coalescing timers
//   MsgWaitForMultipleObjects                with no handles (count 0) only
//   MessageBoxW                              MB_OK with MB_ICONINFORMATION, MB_ICONWARNING or
//                                            MB_ICONERROR; other button sets show OK alone
//   LoadIconW, LoadCursorW                   the shared system icons and cursors only
// Time and modules (win32/kernel.h):
//   GetTickCount, GetModuleHandleW (the program itself only)
// Drawing (win32/gdi.h): see that header.
//
// Left out: everything else, in particular child windows and controls, menus,
// dialogs, a window's text after creation (SetWindowTextW), Sleep, the
// clipboard, threads and synchronisation objects, files, and the ANSI (A)
// variants.
#pragma once

#include "win32/base.h"
#include "win32/user.h"
#include "win32/kernel.h"
#include "win32/gdi.h"

// The program's entry point, which the layer's main() calls.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
