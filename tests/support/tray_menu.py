#!/usr/bin/python3
"""Test helper: reads and clicks a tray item's menu over D-Bus as a desktop panel does (for tests
that run under a Python without the D-Bus bindings).

  tray_menu.py SERVICE ITEM_PATH property NAME   prints the item's property as JSON
  tray_menu.py SERVICE ITEM_PATH layout          prints the menu's entries as JSON
  tray_menu.py SERVICE ITEM_PATH click LABEL     clicks the entry with that label
"""
import json
import sys
import time

import dbus

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


def layout(bus, service, menu_path):
    menu = bus.get_object(service, menu_path)
    _, (_, _, children) = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                                         dbus_interface=MENU)
    return [{"id": int(child[0]), "label": str(child[1].get("label", "")),
             "type": str(child[1].get("type", ""))} for child in children]


def main():
    service, path, command = sys.argv[1:4]
    bus = dbus.SessionBus()
    item = bus.get_object(service, path)
    if command == "property":
        value = item.Get(ITEM, sys.argv[4], dbus_interface="org.freedesktop.DBus.Properties")
        print(json.dumps(str(value)))
        return 0
    menu_path = str(item.Get(ITEM, "Menu", dbus_interface="org.freedesktop.DBus.Properties"))
    entries = layout(bus, service, menu_path)
    if command == "layout":
        print(json.dumps(entries))
        return 0
    for entry in entries:
        if entry["label"] == sys.argv[4]:
            bus.get_object(service, menu_path).Event(
                dbus.Int32(entry["id"]), "clicked", dbus.Int32(0, variant_level=1),
                dbus.UInt32(int(time.time()) & 0xffffffff), dbus_interface=MENU)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
