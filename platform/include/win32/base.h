// Base types, handles and macros of the Win32 subset, with Windows' own widths
// whatever the host's: LONG and DWORD are 32-bit even where long is 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef std::int32_t INT;
typedef std::int32_t LONG;
typedef std::uint32_t UINT;
typedef std::uint32_t DWORD;
typedef std::uint16_t WORD;
typedef std::uint8_t BYTE;
typedef std::uint16_t ATOM;
typedef std::uint32_t COLORREF;
typedef std::uintptr_t WPARAM;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::intptr_t LONG_PTR;
typedef std::intptr_t INT_PTR;
typedef void* HANDLE;
typedef void* LPVOID;
typedef const void* LPCVOID;

// The layer's WCHAR is the host's wchar_t, so L"..." and std::wstring work as on Windows.
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Distinct opaque handle types, so a handle passed in the wrong place does not compile.
#define WIN32_LAYER_DECLARE_HANDLE(name) \
    struct name##__ {                    \
        int unused;                      \
    };                                   \
    typedef struct name##__* name
WIN32_LAYER_DECLARE_HANDLE(HWND);
WIN32_LAYER_DECLARE_HANDLE(HINSTANCE);
WIN32_LAYER_DECLARE_HANDLE(HDC);
WIN32_LAYER_DECLARE_HANDLE(HBITMAP);
WIN32_LAYER_DECLARE_HANDLE(HBRUSH);
WIN32_LAYER_DECLARE_HANDLE(HPEN);
WIN32_LAYER_DECLARE_HANDLE(HFONT);
WIN32_LAYER_DECLARE_HANDLE(HICON);
WIN32_LAYER_DECLARE_HANDLE(HMENU);
#undef WIN32_LAYER_DECLARE_HANDLE
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
    LONG cx;
    LONG cy;
};

#define LOWORD(l) ((WORD)(((std::uintptr_t)(l)) & 0xFFFF))
#define HIWORD(l) ((WORD)((((std::uintptr_t)(l)) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)(((std::uintptr_t)(w)) & 0xFF))
#define MAKELONG(a, b) ((LONG)(((WORD)(((std::uintptr_t)(a)) & 0xFFFF)) | \
                               ((DWORD)((WORD)(((std::uintptr_t)(b)) & 0xFFFF))) << 16))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((std::uintptr_t)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((std::uintptr_t)(r)) >> 16) == 0)

#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
