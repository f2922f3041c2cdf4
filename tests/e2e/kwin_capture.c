/* A screenshot of KWin's whole output in its own pixels, through KWin's
 * ScreenShot2 D-Bus interface, as a binary PPM on standard output:
 *   kwin_capture
 * The session bus is the one DBUS_SESSION_BUS_ADDRESS names; KWin answers
 * this client only when it runs with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1.
 * The pointer is left out of the picture. */
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

/* QImage's formats that hold one 0xAARRGGBB word a pixel. */
enum { kRgb32 = 4, kArgb32 = 5, kArgb32Premultiplied = 6 };

static guint32 result_uint(GVariant* results, const char* key) {
    guint32 value = 0;
    if (!g_variant_lookup(results, key, "u", &value)) {
        fprintf(stderr, "KWin's answer has no %s\n", key);
        exit(1);
    }
    return value;
}

int main(void) {
    GError* error = NULL;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (bus == NULL) {
        fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        perror("pipe");
        return 1;
    }
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&pipe_fds[1], 1); /* takes the write end */
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
        "CaptureActiveScreen", g_variant_new("(a{sv}h)", &options, 0), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NONE, 30000, fds, NULL, NULL, &error);
    g_object_unref(fds);
    if (reply == NULL) {
        fprintf(stderr, "KWin took no screenshot: %s\n", error->message);
        return 1;
    }
    GVariant* results = g_variant_get_child_value(reply, 0);
    const guint32 width = result_uint(results, "width");
    const guint32 height = result_uint(results, "height");
    const guint32 stride = result_uint(results, "stride");
    const guint32 format = result_uint(results, "format");
    if (format != kRgb32 && format != kArgb32 && format != kArgb32Premultiplied) {
        fprintf(stderr, "KWin's screenshot is in image format %u, not 32-bit RGB\n", format);
        return 1;
    }
    const size_t size = (size_t)stride * height;
    unsigned char* data = malloc(size);
    size_t got = 0;
    while (data != NULL && got < size) {
        const ssize_t n = read(pipe_fds[0], data + got, size - got);
        if (n <= 0) {
            break;
        }
        got += (size_t)n;
    }
    if (data == NULL || got != size) {
        fprintf(stderr, "KWin sent %zu bytes of a %u x %u screenshot, want %zu\n", got, width,
                height, size);
        return 1;
    }
    printf("P6\n%u %u\n255\n", width, height);
    unsigned char* row = malloc((size_t)width * 3);
    if (row == NULL) {
        fprintf(stderr, "no memory for a row of the screenshot\n");
        return 1;
    }
    for (guint32 y = 0; y < height; ++y) {
        const unsigned char* in = data + (size_t)y * stride;
        for (guint32 x = 0; x < width; ++x) { /* B, G, R, A in memory */
            row[x * 3] = in[x * 4 + 2];
            row[x * 3 + 1] = in[x * 4 + 1];
            row[x * 3 + 2] = in[x * 4];
        }
        fwrite(row, 3, width, stdout);
    }
    free(row);
    free(data);
    g_variant_unref(results);
    g_variant_unref(reply);
    g_object_unref(bus);
    return fflush(stdout) == 0 ? 0 : 1;
}
