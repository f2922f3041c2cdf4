// Finding the game's window on an X display, for the programs that drive or
// watch the real game there.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

#include "game_texts.h"

// The process that made a window (_NET_WM_PID, which SDL sets), or 0.
inline unsigned long WindowPid(Display* display, Window window) {
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None) {
        return 0;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            pid = *reinterpret_cast<unsigned long*>(data);
        }
        XFree(data);
    }
    return pid;
}

// The first mapped window below root (depth first) with the game's name, at
// least minimumWidth wide, and, when pid is not 0, made by that process
// (several games may be running).
inline Window FindGameWindow(Display* display, Window root, int minimumWidth, pid_t pid = 0) {
    std::string title;
    for (const wchar_t* c = game_texts::kGameName; *c != 0; ++c) {
        title += static_cast<char>(*c);  // the name is ASCII
    }
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (title == name &&
                (pid == 0 || WindowPid(display, children[i]) == static_cast<unsigned long>(pid))) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && attributes.width >= minimumWidth) {
                    found = children[i];
                }
            }
            XFree(name);
        }
        if (found == 0) {
            found = FindGameWindow(display, children[i], minimumWidth, pid);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}
