// SDL opens the D-Bus session bus as it starts (for the screen saver and input
// methods). Where the environment names no bus, libdbus would autolaunch one
// through dbus-launch: a daemon per display that outlives the program and, with
// HOME missing or unwritable, a start seconds slower. The layer needs no bus of
// its own, so it asks only for the standard one.
#pragma once

namespace w32layer::backend {

// Before SDL_Init: with no DBUS_SESSION_BUS_ADDRESS, names the standard place
// of the user's bus ($XDG_RUNTIME_DIR/bus), which connects or fails at once.
void AskForStandardSessionBusOnly();

}  // namespace w32layer::backend
