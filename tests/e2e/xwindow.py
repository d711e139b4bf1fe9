"""A window as the X server and the window manager report it, read by a separate X client."""
import select
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event


class XView:
    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        # A client answers a ping by sending it on to the root window.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.pings = 0

    def close(self):
        self.display.close()

    def _window(self, window_id):
        return self.display.create_resource_object("window", int(window_id))

    def _atom(self, name):
        return self.display.intern_atom(name)

    def frame(self, window_id):
        """(x, y, width, height): where the window manager's frame stands on the screen, and the
        size of the client's own window inside it. The frame's corner is what a client that
        places its window with north-west gravity asks for and reads back."""
        window = self._window(window_id)
        corner = self.root.translate_coords(window, 0, 0)
        size = window.get_geometry()
        extents = window.get_full_property(self._atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        left, _, top, _ = extents.value if extents else (0, 0, 0, 0)
        return corner.x - left, corner.y - top, size.width, size.height

    def state(self, window_id):
        """The names in the window's _NET_WM_STATE."""
        prop = self._window(window_id).get_full_property(self._atom("_NET_WM_STATE"), Xatom.ATOM)
        return {self.display.get_atom_name(atom) for atom in (prop.value if prop else [])}

    def maximised(self, window_id):
        return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= \
            self.state(window_id)

    def ping(self, window_id, timeout=10.0):
        """Pings the client that owns the window and waits for its answer. The client reads its
        events in order, so once it answers it has handled every event sent to it before."""
        self.pings += 1
        protocols, ping = self._atom("WM_PROTOCOLS"), self._atom("_NET_WM_PING")
        window = self._window(window_id)
        window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                              data=(32, [ping, self.pings, window.id, 0, 0])),
                          event_mask=X.NoEventMask)
        self.display.flush()
        end = time.monotonic() + timeout
        while True:
            while self.display.pending_events():
                e = self.display.next_event()
                if (e.type == X.ClientMessage and e.client_type == protocols
                        and e.data[1][0] == ping and e.data[1][1] == self.pings):
                    return True
            left = end - time.monotonic()
            if left <= 0:
                return False
            select.select([self.display], [], [], left)
