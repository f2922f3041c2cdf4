// The page's side of the web driver, in JavaScript: set up once
// (page_start.cpp), then a call for each thing a window does
// (page_windows.cpp). Everything on the page lives in Module.w32web.
#pragma once

#include <windows.h>

#include <emscripten/em_macros.h>

namespace w32layer::backend::web {

// A static library leaves out an object that holds JavaScript alone (nothing
// refers to its symbols), so each page file also has a C++ function the
// driver calls.
void StartPage();             // page_start.cpp
void WaitForInput(DWORD ms);  // page_windows.cpp: until input wakes it or ms pass

}  // namespace w32layer::backend::web

extern "C" {
void w32_web_create(int id, const char* title, int width, int height, int border, int caption,
                    int owner) EM_IMPORT(w32_web_create);
// The box's caption and text, for screen readers.
void w32_web_describe(int id, const char* caption, const char* text) EM_IMPORT(w32_web_describe);
void w32_web_destroy(int id) EM_IMPORT(w32_web_destroy);
void w32_web_show(int id, int visible) EM_IMPORT(w32_web_show);
// The ring that shows a box's default button has the keyboard, over the
// button's client rectangle.
void w32_web_default_button(int id, int left, int top, int right, int bottom)
    EM_IMPORT(w32_web_default_button);
// The window that should have the keyboard: the newest box the window owns, if any.
void w32_web_focus_top_box(int id) EM_IMPORT(w32_web_focus_top_box);
void w32_web_present(int id, const void* rgba, int width, int height) EM_IMPORT(w32_web_present);
void w32_web_wake() EM_IMPORT(w32_web_wake);
// The window's scale as the last fit left it (device pixels per client pixel).
double w32_web_scale(int id) EM_IMPORT(w32_web_scale);
// Device pixels per CSS pixel, for mapping the pointer.
double w32_web_pixel_ratio() EM_IMPORT(w32_web_pixel_ratio);
void w32_web_stop() EM_IMPORT(w32_web_stop);
}
