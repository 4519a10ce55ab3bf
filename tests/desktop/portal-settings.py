#!/usr/bin/python3
# A stand-in for the desktop portal's settings (org.freedesktop.portal.Settings) on the
# session bus, as GNOME's portal answers them: the appearance's color-scheme (0 none,
# 1 dark, 2 light) is read from a file, and a change of that file is signalled as the
# portal signals a change of the setting. Prints "ready" once it owns the name.
#   portal-settings.py FILE
import sys
from gi.repository import Gio, GLib

path = sys.argv[1]
XML = """<node><interface name="org.freedesktop.portal.Settings">
<method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
<method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
<signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
<property name="version" type="u" access="read"/>
</interface></node>"""


def scheme():
    try:
        return int(open(path).read().strip() or 0)
    except (OSError, ValueError):
        return 0


def call(connection, sender, object_path, interface, method, parameters, invocation):
    namespace, key = parameters.unpack()
    if (namespace, key) != ("org.freedesktop.appearance", "color-scheme"):
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such setting")
        return
    value = GLib.Variant("u", scheme())
    if method == "Read":  # the old method wraps the value once more
        value = GLib.Variant("v", value)
    invocation.return_value(GLib.Variant("(v)", (value,)))


def prop(connection, sender, object_path, interface, name):
    return GLib.Variant("u", 2)


bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/freedesktop/portal/desktop", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call, prop, None)
last = scheme()


def watch():
    global last
    now = scheme()
    if now != last:
        last = now
        bus.emit_signal(None, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
                        GLib.Variant("(ssv)", ("org.freedesktop.appearance", "color-scheme", GLib.Variant("u", now))))
    return True


def owned(*_):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, owned, None)
GLib.timeout_add(100, watch)
GLib.MainLoop().run()
