/* Pointer and keys for a headless KWin, which has no input device of its
 * own, through its fake-input protocol, driven from standard input:
 *   kwin_input
 * then one command a line, each answered with "done" once KWin has taken it:
 *   move X Y      the pointer to (X, Y), in KWin's logical units (decimals allowed)
 *   click X Y     a left click there
 *   key CODE      a press and release of the key with this evdev code
 * The display is the one WAYLAND_DISPLAY names; KWin offers the protocol to
 * this client only when it runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
 * Exit status 2 when it offers none. */
#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* input;

static void announced(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    }
}

static void withdrawn(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {announced, withdrawn};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "no Wayland display to connect to\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (input == NULL) {
        fprintf(stderr, "the compositor offers no fake input of version 4\n");
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(input, "Nekoflip tests", "plays the game");
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);
    char line[128];
    while (fgets(line, sizeof line, stdin) != NULL) {
        char command[16];
        double x = 0, y = 0;
        unsigned code = 0;
        if (sscanf(line, "%15s", command) != 1) {
            fprintf(stderr, "not a command: %s", line);
            return 1;
        }
        if ((strcmp(command, "move") == 0 || strcmp(command, "click") == 0) &&
            sscanf(line, "%*s %lf %lf", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
            if (strcmp(command, "click") == 0) {
                org_kde_kwin_fake_input_button(input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
                org_kde_kwin_fake_input_button(input, BTN_LEFT,
                                               WL_POINTER_BUTTON_STATE_RELEASED);
            }
        } else if (strcmp(command, "key") == 0 && sscanf(line, "%*s %u", &code) == 1) {
            org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            fprintf(stderr, "not a command: %s", line);
            return 1;
        }
        wl_display_roundtrip(display);
        if (wl_display_get_error(display) != 0) {
            fprintf(stderr, "the compositor closed the connection\n");
            return 1;
        }
        printf("done\n");
        fflush(stdout);
    }
    org_kde_kwin_fake_input_destroy(input);
    wl_display_disconnect(display);
    return 0;
}
