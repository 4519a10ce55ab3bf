#!/usr/bin/python3
# A file manager on the session bus for the desktop cases: answers
# org.freedesktop.FileManager1.ShowItems and writes each call's URIs to the log given.
# While a file LOG.hang exists it takes calls and never answers them, as a hung one does.
#   file-manager.py LOG
import os
import sys
from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.freedesktop.FileManager1">
<method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup_id" direction="in"/></method>
</interface></node>"""
log = sys.argv[1]
held = []


def call(connection, sender, path, interface, method, parameters, invocation):
    if method == "ShowItems":
        with open(log, "a") as out:
            out.write(" ".join(parameters.unpack()[0]) + "\n")
    if os.path.exists(log + ".hang"):
        held.append(invocation)  # never answered
        return
    invocation.return_value(None)


def acquired(connection, name):
    connection.register_object("/org/freedesktop/FileManager1",
                               Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0], call, None, None)
    with open(log, "a") as out:
        out.write("ready\n")


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE, acquired, None, None)
GLib.MainLoop().run()
