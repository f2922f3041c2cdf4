#include "backend/sdl2/session_bus.h"

#include <cstdlib>

namespace w32layer::backend {

void AskForStandardSessionBusOnly() {
    // "unix:runtime=yes" is $XDG_RUNTIME_DIR/bus, where libdbus looks first
    // anyway; unlike the default it never falls back to autolaunching.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:runtime=yes", 0);
}

}  // namespace w32layer::backend
