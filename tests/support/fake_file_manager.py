#!/usr/bin/python3
"""Test stand-in for the desktop's file manager: owns org.freedesktop.FileManager1 on the
session bus and records every ShowItems call as one JSON line {"call": "ShowItems", "uris"}.

  fake_file_manager.py LOG READY_FILE
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.FileManager1"


class FileManager(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/FileManager1")
        self.log = log

    @dbus.service.method(IFACE, in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        with open(self.log, "a") as f:
            f.write(json.dumps({"call": "ShowItems", "uris": [str(u) for u in uris]}) + "\n")


def main():
    log, ready = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    manager = FileManager(bus, log)  # noqa: F841 (kept alive)
    name = dbus.service.BusName(IFACE, bus)  # noqa: F841
    open(ready, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
