// Every libX11 and libXi call the SDL2 driver makes, in one list, looked up
// at run time in the libraries SDL loads (x11_library.cpp): the layer links
// no X11. Included by x11_library.h only, with the macros defined.
//   X11_CALL(name)                 libX11's, its type from the X headers
//   X11_CALL_OF_TYPE(name, type)   libX11's, declared in no header C++ takes
//   XI2_CALL(name)                 libXi's (XInput 2), its type from its header

// The connection and its queue.
X11_CALL(XConnectionNumber)
X11_CALL(XQLength)
X11_CALL(XFlush)
X11_CALL(XCheckIfEvent)
X11_CALL(XIfEvent)
X11_CALL(XPutBackEvent)
X11_CALL(XQueryExtension)
X11_CALL(XSetErrorHandler)
X11_CALL(XGrabServer)
X11_CALL(XUngrabServer)
// Xlibint.h's, which is no header for C++.
X11_CALL_OF_TYPE(XESetWireToEvent, SetWireToEvent)
// Keys.
X11_CALL(XkbKeycodeToKeysym)
X11_CALL(XkbSetDetectableAutoRepeat)
// Atoms, properties and settings.
X11_CALL(XInternAtom)
X11_CALL(XChangeProperty)
X11_CALL(XGetWindowProperty)
X11_CALL(XFree)
X11_CALL(XGetSelectionOwner)
X11_CALL(XDefaultScreen)
X11_CALL(XResourceManagerString)
// Windows and their hints.
X11_CALL(XDefaultRootWindow)
X11_CALL(XSendEvent)
X11_CALL(XRaiseWindow)
X11_CALL(XMapRaised)
X11_CALL(XGetWMNormalHints)
X11_CALL(XSetWMNormalHints)
X11_CALL(XGetClassHint)
X11_CALL(XSetClassHint)
// XInput 2: only to take SDL's selections back.
XI2_CALL(XIQueryVersion)
XI2_CALL(XISelectEvents)
