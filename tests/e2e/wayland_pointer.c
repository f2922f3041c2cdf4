/* A virtual pointer on a wlroots compositor (sway), driven from standard input:
 *   wayland_pointer WIDTH HEIGHT       the layout's size in pixels
 * then one command a line, each answered with "done" once the compositor has
 * taken it:
 *   move X Y      the pointer to (X, Y)
 *   click X Y     a left click there
 * The pointer lives as long as the program: windows see a seat's pointer
 * only once they have bound it, which takes them a moment after it appears.
 * The display is the one WAYLAND_DISPLAY names. Exit status 2 when the
 * compositor offers no virtual pointer. */
#include "wlr-virtual-pointer-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void announced(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    }
}

static void withdrawn(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {announced, withdrawn};

static uint32_t now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static void motion(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer, uint32_t x,
                   uint32_t y, uint32_t width, uint32_t height) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
}

static void button(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer,
                   uint32_t state) {
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, state);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT, then move|click X Y lines\n", argv[0]);
        return 1;
    }
    const uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "no Wayland display to connect to\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (manager == NULL) {
        fprintf(stderr, "the compositor offers no virtual pointer\n");
        return 2;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);
    char line[128];
    while (fgets(line, sizeof line, stdin) != NULL) {
        char command[16];
        unsigned x = 0, y = 0;
        if (sscanf(line, "%15s %u %u", command, &x, &y) != 3 ||
            (strcmp(command, "move") != 0 && strcmp(command, "click") != 0)) {
            fprintf(stderr, "not a command: %s", line);
            return 1;
        }
        motion(display, pointer, x, y, width, height);
        if (strcmp(command, "click") == 0) {
            button(display, pointer, WL_POINTER_BUTTON_STATE_PRESSED);
            button(display, pointer, WL_POINTER_BUTTON_STATE_RELEASED);
        }
        if (wl_display_get_error(display) != 0) {
            fprintf(stderr, "the compositor closed the connection\n");
            return 1;
        }
        printf("done\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_disconnect(display);
    return 0;
}
