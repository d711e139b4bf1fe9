"""The shipped binary keeps up with what the user does to its window, through the window manager,
and brings the window back that way at the next start."""
import json
import os
import subprocess
import sys
import unittest

import client
from client import Client, state_file, wait
from xwindow import XView


class WindowStateWhileRunning(unittest.TestCase):
    def setUp(self):
        if os.path.exists(state_file()):
            os.unlink(state_file())
        self.x = XView()

    def tearDown(self):
        self.x.close()

    def settled(self, win, want):
        """Waits until the frame stands at `want`; returns what the X server reports last."""
        return wait(lambda: (lambda got: got if got == want else None)(self.x.frame(win)), 10) \
            or self.x.frame(win)

    def wmctrl(self, win, *args):
        subprocess.run(["wmctrl", "-i", "-r", win, *args], check=True)

    def configure(self, win, x=-1, y=-1, width=-1, height=-1):
        """Moves or resizes the frame through the window manager, as dragging it would; -1 keeps
        a value as it is."""
        want = tuple(now if value < 0 else value
                     for value, now in zip((x, y, width, height), self.x.frame(win)))
        self.wmctrl(win, "-e", "0,%d,%d,%d,%d" % (x, y, width, height))
        self.assertEqual(self.settled(win, want), want)
        # The client reads its position from the X server when it handles a move, so it must
        # have handled this step before the next one changes the position again.
        self.assertTrue(self.x.ping(win), "the client did not answer")

    def set_maximised(self, win, maximised):
        self.wmctrl(win, "-b", "%s,maximized_vert,maximized_horz" % ("add" if maximised else
                                                                      "remove"))
        self.assertTrue(wait(lambda: self.x.maximised(win) == maximised, 10),
                        "the window manager did not %smaximise the window"
                        % ("" if maximised else "un"))
        self.assertTrue(self.x.ping(win), "the client did not answer")

    def test_a_window_maximised_after_moves_comes_back_maximised_over_its_last_normal_place(self):
        before_maximising = (220, 150, 1200, 760)
        c = Client()
        try:
            win = c.window()
            self.assertIsNotNone(win, "the main window did not appear")
            self.configure(win, x=100, y=80)
            self.configure(win, x=220, y=150)
            self.configure(win, width=1200, height=760)
            self.set_maximised(win, True)
            c.close_window()
            self.assertEqual(c.wait_exit(), 0)
        finally:
            c.kill()

        with open(state_file()) as f:
            main = json.load(f)["main"]
        self.assertTrue(main["maximized"])
        self.assertEqual((main["prev_x"], main["prev_y"]), (220, 150))
        self.assertEqual((main["width"], main["height"]), (1200, 760))

        c = Client()
        try:
            win = c.window()
            self.assertIsNotNone(win, "the main window did not appear")
            self.assertTrue(wait(lambda: self.x.maximised(win), 10),
                            "the window did not come back maximised: %s" % self.x.state(win))
            self.set_maximised(win, False)
            self.assertEqual(self.settled(win, before_maximising), before_maximising)
            c.close_window()
            self.assertEqual(c.wait_exit(), 0)
        finally:
            c.kill()


if __name__ == "__main__":
    client.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
