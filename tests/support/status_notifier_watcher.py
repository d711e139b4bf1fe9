#!/usr/bin/python3
"""Test stand-in for the desktop's tray host: owns org.kde.StatusNotifierWatcher on the session
bus, serves /StatusNotifierWatcher and says that a host is there, so that indicator libraries
export their items as they would on a desktop with a panel. Every registration and every item
that goes away is appended to LOG as one JSON line {"event": "registered"|"unregistered",
"item": "<bus name><object path>", "service": ..., "path": ...}.

  status_notifier_watcher.py LOG READY_FILE
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus, log_path):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.log_path = log_path
        self.items = []  # (item, owner)
        bus.add_signal_receiver(self.on_owner_changed, signal_name="NameOwnerChanged",
                                dbus_interface="org.freedesktop.DBus")

    def log(self, event, service, path):
        with open(self.log_path, "a") as f:
            f.write(json.dumps({"event": event, "item": service + path, "service": service,
                                "path": path}) + "\n")

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Items register either a bus name or, as the Ayatana library does, an object path on
        # their own connection.
        if service.startswith("/"):
            owner, path = sender, str(service)
        else:
            owner, path = str(service), "/StatusNotifierItem"
        item = owner + path
        if item not in [i for i, _ in self.items]:
            self.items.append((item, sender))
            self.log("registered", owner, path)
            self.StatusNotifierItemRegistered(item)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def on_owner_changed(self, name, old, new):
        if new:
            return
        for item, owner in list(self.items):
            if owner == name:
                self.items.remove((item, owner))
                service, path = item[:item.index("/")], item[item.index("/"):]
                self.log("unregistered", service, path)
                self.StatusNotifierItemUnregistered(item)

    def properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([i for i, _ in self.items],
                                                        signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[str(name)]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == WATCHER else {}


def main():
    log_path, ready_path = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus, log_path)  # noqa: F841 (kept alive)
    name = dbus.service.BusName(WATCHER, bus)  # noqa: F841 (kept alive)
    open(ready_path, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
