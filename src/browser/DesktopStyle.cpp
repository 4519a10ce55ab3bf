/*
 * Keeps GTK's dark-theme preference in step with the desktop's color-scheme setting, read over
 * D-Bus from the settings portal. FollowDesktopColorScheme subscribes to changes and then asks for
 * the present value; both ways end in applyColorScheme, which sets the preference. The calls are
 * asynchronous, so the style changes when the main loop delivers an answer.
 */
#include "DesktopStyle.h"

#include <gtk/gtk.h>

namespace {
// The portal says 1 for dark (0: no choice, 2: light); a dark GTK theme the user chose stays
// dark either way.
void applyColorScheme(GVariant *value) // takes the value
{
    // A Read reply leaves a variant around the number, so one turn unwraps it; a ReadOne reply is
    // the number already and skips the loop. The inner value is a new reference, so the outer one
    // is released.
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) { // Read wraps it once more
        GVariant *inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    if (!value)
        return;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        if (GtkSettings *settings = gtk_settings_get_default())
            g_object_set(settings, "gtk-application-prefer-dark-theme", g_variant_get_uint32(value) == 1, nullptr);
    g_variant_unref(value);
}

void readColorScheme(GDBusConnection *bus, const char *method)
{
    // The user data is non-null for ReadOne alone, so the retry with Read cannot repeat itself.
    g_dbus_connection_call(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", method,
        g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000,
        nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            GError *error = nullptr;
            GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (!reply) {
                // An older portal knows only Read; no portal at all leaves GTK's own choice.
                if (data && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD))
                    readColorScheme(G_DBUS_CONNECTION(source), "Read");
                g_clear_error(&error);
                return;
            }
            GVariant *value = nullptr;
            g_variant_get(reply, "(v)", &value);
            applyColorScheme(value);
            g_variant_unref(reply);
        },
        g_strcmp0(method, "ReadOne") == 0 ? GINT_TO_POINTER(1) : nullptr);
}
}

void FollowDesktopColorScheme(GDBusConnection *bus)
{
    if (!bus)
        return;
    // Subscribed before the first read, so that a change made while the read is under way is not
    // missed.
    g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings", "SettingChanged", "/org/freedesktop/portal/desktop",
        "org.freedesktop.appearance", G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *, GVariant *parameters, gpointer) {
            const gchar *name = nullptr, *key = nullptr;
            GVariant *value = nullptr;
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
                return;
            // The strings are borrowed from the parameters, but value is a new reference that both
            // branches below must give up.
            g_variant_get(parameters, "(&s&sv)", &name, &key, &value);
            if (g_strcmp0(key, "color-scheme") == 0)
                applyColorScheme(value);
            else
                g_variant_unref(value);
        },
        nullptr, nullptr);
    readColorScheme(bus, "ReadOne");
}
