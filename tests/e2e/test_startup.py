"""The shipped binary end to end: start, hand-over to the service, close, and window state."""
import json
import os
import sys
import unittest

import client
from client import Client, geometry, requests, state_file, wait


class Startup(unittest.TestCase):
    def setUp(self):
        if os.path.exists(state_file()):
            os.unlink(state_file())

    def run_and_close(self, *args):
        c = Client(*args)
        try:
            win = c.window()
            self.assertIsNotNone(win, "the main window did not appear")
            # Hand-over: the client's web view asks the stand-in for /start.
            self.assertTrue(wait(lambda: any(r["path"] == "/start" for r in requests())))
            c.close_window()
            self.assertEqual(c.wait_exit(), 0)
        finally:
            c.kill()
        with open(state_file()) as f:
            return f.read()

    def test_plain_and_autostart_launches_behave_alike(self):
        for args in ([], ["--autostart"]):
            with self.subTest(args=args):
                text = self.run_and_close(*args)
                state = json.loads(text)
                self.assertEqual(list(state), ["main"])
                main = state["main"]
                self.assertEqual(list(main), ["width", "height", "x", "y", "prev_x", "prev_y",
                                              "maximized", "visible", "decorated", "fullscreen"])
                self.assertEqual((main["width"], main["height"]), (1440, 900))
                self.assertFalse(main["maximized"])
                self.assertTrue(main["decorated"])
                self.assertFalse(main["fullscreen"])
                # Pretty-printed: two blanks per level, one member per line.
                self.assertIn('\n    "width": 1440,\n', text)
                os.unlink(state_file())

    def test_restart_restores_saved_size_and_position(self):
        os.makedirs(os.path.dirname(state_file()), exist_ok=True)
        saved = {"main": {"width": 1200, "height": 700, "x": 150, "y": 120, "prev_x": 150,
                          "prev_y": 120, "maximized": False, "visible": True, "decorated": True,
                          "fullscreen": False}}
        with open(state_file(), "w") as f:
            json.dump(saved, f)
        c = Client()
        try:
            win = c.window()
            self.assertIsNotNone(win)
            x, y, w, h = wait(lambda: (lambda g: g if g[2] == 1200 else None)(geometry(win)), 10)
            self.assertEqual((w, h), (1200, 700))
            # The window manager's frame offsets the client area a little from the saved spot.
            self.assertLess(abs(x - 150), 40)
            self.assertLess(abs(y - 120), 60)
            c.close_window()
            self.assertEqual(c.wait_exit(), 0)
        finally:
            c.kill()
        with open(state_file()) as f:
            main = json.load(f)["main"]
        self.assertEqual((main["width"], main["height"]), (1200, 700))

    def test_all_default_entry_is_treated_as_absent(self):
        os.makedirs(os.path.dirname(state_file()), exist_ok=True)
        default = {"main": {"width": 0, "height": 0, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
                            "maximized": False, "visible": True, "decorated": True,
                            "fullscreen": False}}
        with open(state_file(), "w") as f:
            json.dump(default, f)
        c = Client()
        try:
            win = c.window()
            self.assertIsNotNone(win)
            x, y, w, h = geometry(win)
            self.assertEqual((w, h), (1440, 900))
            self.assertLess(abs(x - 240), 40)
        finally:
            c.kill()


if __name__ == "__main__":
    client.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
