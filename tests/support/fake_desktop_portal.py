#!/usr/bin/python3
"""Test stand-in for the desktop's settings portal: owns org.freedesktop.portal.Desktop on the
session bus and answers org.freedesktop.portal.Settings.Read("org.freedesktop.appearance",
"color-scheme") from a file that the test rewrites: "SCHEME LEVELS", the colour scheme (0 none,
1 dark, 2 light) and how many variants wrap it (2 as older portals send it, 1 as newer ones do).
Without the file the portal answers with its "not found" error, as for an unknown setting.

  fake_desktop_portal.py SCHEME_FILE READY_FILE
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SETTINGS = "org.freedesktop.portal.Settings"


class NotFound(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.portal.Error.NotFound"


class Portal(dbus.service.Object):
    def __init__(self, bus, scheme_path):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.scheme_path = scheme_path

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        if (namespace, key) != ("org.freedesktop.appearance", "color-scheme"):
            raise NotFound("unknown setting")
        try:
            with open(self.scheme_path) as f:
                scheme, levels = f.read().split()
        except OSError:
            raise NotFound("no colour scheme")
        return dbus.UInt32(int(scheme), variant_level=int(levels))


def main():
    scheme_path, ready_path = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, scheme_path)  # noqa: F841 (kept alive)
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)  # noqa: F841
    open(ready_path, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
