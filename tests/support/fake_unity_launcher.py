#!/usr/bin/python3
"""Test stand-in for the desktop's launcher: owns com.canonical.Unity on the session bus (which
is how launcher libraries tell that a launcher runs) and records every
com.canonical.Unity.LauncherEntry.Update signal as one JSON line: {"app_uri", "progress",
"progress_visible"}.

  fake_unity_launcher.py LOG READY_FILE
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


def main():
    log_path, ready_path = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("com.canonical.Unity", bus)  # noqa: F841 (kept alive)

    def on_update(app_uri, props):
        entry = {"app_uri": str(app_uri)}
        if "progress" in props:
            entry["progress"] = float(props["progress"])
        if "progress-visible" in props:
            entry["progress_visible"] = bool(props["progress-visible"])
        with open(log_path, "a") as f:
            f.write(json.dumps(entry) + "\n")

    bus.add_signal_receiver(on_update, signal_name="Update",
                            dbus_interface="com.canonical.Unity.LauncherEntry")
    open(ready_path, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
