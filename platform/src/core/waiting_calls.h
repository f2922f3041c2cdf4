// The backend calls that may wait for the page. A browser build has one
// backend, so there they are direct calls into it: Asyncify, which unwinds
// the stack through every wait, then need instrument no indirect call
// (-sASYNCIFY_IGNORE_INDIRECT). Elsewhere they go through the table.
#pragma once

#include "core/backend.h"

#include <string>

namespace w32layer::backend {

#if defined(__EMSCRIPTEN__)
void WebNoMessage();
void WebWaitForEvents(DWORD ms);
int WebMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

inline void NoMessage(const Backend& /*backend*/) {
    WebNoMessage();
}
inline void WaitForEvents(const Backend& /*backend*/, DWORD ms) {
    WebWaitForEvents(ms);
}
inline int ShowMessageBox(const Backend& /*backend*/, HWND owner, const std::wstring& text,
                          const std::wstring& caption, UINT type) {
    return WebMessageBox(owner, text, caption, type);
}
#else
inline void NoMessage(const Backend& backend) {
    backend.noMessage();
}
inline void WaitForEvents(const Backend& backend, DWORD ms) {
    backend.waitForEvents(ms);
}
inline int ShowMessageBox(const Backend& backend, HWND owner, const std::wstring& text,
                          const std::wstring& caption, UINT type) {
    return backend.messageBox(owner, text, caption, type);
}
#endif

}  // namespace w32layer::backend
