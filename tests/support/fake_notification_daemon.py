#!/usr/bin/python3
"""Test stand-in for the desktop's notification daemon: owns org.freedesktop.Notifications on
the session bus and records every call as one JSON line:
  {"call": "Notify", "app_name", "replaces_id", "app_icon", "summary", "body", "hints", "id"}
  {"call": "CloseNotification", "id"}
CloseNotification emits NotificationClosed(id, 3), as a daemon does. The test-only method
test.Control.Dismiss(id) emits NotificationClosed(id, 2), as when the user dismisses it.

  fake_notification_daemon.py LOG READY_FILE [CAPABILITY...]
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"


class Daemon(dbus.service.Object):
    def __init__(self, bus, log, capabilities):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.capabilities = capabilities
        self.next_id = 1

    def record(self, entry):
        with open(self.log, "a") as f:
            f.write(json.dumps(entry) + "\n")

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return self.capabilities

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("stand-in", "tests", "1", "1.2")

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        nid = int(replaces_id) if replaces_id else self.next_id
        if not replaces_id:
            self.next_id += 1
        self.record({"call": "Notify", "app_name": str(app_name), "replaces_id": int(replaces_id),
                     "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
                     "hints": {str(k): (bool(v) if isinstance(v, dbus.Boolean) else str(v))
                               for k, v in hints.items()},
                     "id": nid})
        return dbus.UInt32(nid)

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.record({"call": "CloseNotification", "id": int(nid)})
        self.NotificationClosed(nid, 3)

    @dbus.service.method("test.Control", in_signature="u", out_signature="")
    def Dismiss(self, nid):
        self.NotificationClosed(nid, 2)

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


def main():
    log, ready = sys.argv[1], sys.argv[2]
    capabilities = sys.argv[3:] or ["body"]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    daemon = Daemon(bus, log, capabilities)  # noqa: F841 (kept alive)
    name = dbus.service.BusName(IFACE, bus)  # noqa: F841
    open(ready, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
