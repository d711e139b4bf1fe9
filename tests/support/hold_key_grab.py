#!/usr/bin/python3
"""Test fixture: another X client that holds a key grab, as a second application would. Grabs
Control+Shift+<KEY> on the root window of $DISPLAY with every combination of Caps Lock and Num
Lock, writes READY_FILE ("ok", or the X error code when the server refused a grab) and keeps the
grabs until it is killed.

  hold_key_grab.py KEY READY_FILE
"""
import ctypes
import ctypes.util
import os
import signal
import sys

ShiftMask, LockMask, ControlMask, Mod2Mask = 1, 2, 4, 16
GrabModeAsync = 1


class XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


def main():
    key, ready = sys.argv[1], sys.argv[2]
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                           ctypes.c_int, ctypes.c_int, ctypes.c_int]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    errors = []
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(XErrorEvent))

    def on_error(display, event):
        errors.append(event.contents.error_code)
        return 0

    handler = handler_type(on_error)
    x.XSetErrorHandler(handler)

    display = x.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise SystemExit("cannot open the display")
    root = x.XDefaultRootWindow(display)
    keycode = x.XKeysymToKeycode(display, x.XStringToKeysym(key.encode()))
    for locks in (0, LockMask, Mod2Mask, LockMask | Mod2Mask):
        x.XGrabKey(display, keycode, ControlMask | ShiftMask | locks, root, 0, GrabModeAsync,
                   GrabModeAsync)
    x.XSync(display, 0)
    with open(ready + ".tmp", "w") as f:
        f.write("ok" if not errors else str(errors[0]))
    os.rename(ready + ".tmp", ready)
    signal.sigwait({signal.SIGTERM, signal.SIGINT})


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    main()
