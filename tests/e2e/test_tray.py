"""The tray with the shipped binary: quitting from its menu, closing the window, and a start-up
without any indicator library. A stand-in tray host on the test bus plays the desktop's panel."""
import glob
import json
import os
import signal
import subprocess
import sys
import unittest

import client
from client import Client, geometry, state_file, wait

SUPPORT = os.path.join(os.environ["ZENTROPE_TEST_DATA"], "support")
#Debian's own Python has the D-Bus bindings.
SYSTEM_PYTHON = "/usr/bin/python3"


class Watcher:
    """The stand-in StatusNotifierWatcher, and the items that register with it."""

    def __init__(self):
        world = os.environ["ZENTROPE_TEST_WORLD"]
        self.log = os.path.join(world, "watcher-%d.log" % os.getpid())
        ready = self.log + ".ready"
        for path in (self.log, ready):
            if os.path.exists(path):
                os.unlink(path)
        self.proc = subprocess.Popen([SYSTEM_PYTHON,
                                      os.path.join(SUPPORT, "status_notifier_watcher.py"),
                                      self.log, ready])
        if not wait(lambda: os.path.exists(ready)):
            raise RuntimeError("the stand-in watcher did not start")

    def item(self):
        def registered():
            if not os.path.exists(self.log):
                return None
            with open(self.log) as f:
                for line in f:
                    entry = json.loads(line)
                    if entry["event"] == "registered":
                        return entry["service"], entry["path"]
            return None
        return wait(registered)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def tray(item, *args):
    out = subprocess.run([SYSTEM_PYTHON, os.path.join(SUPPORT, "tray_menu.py"), *item, *args],
                         capture_output=True, text=True)
    return out.returncode, out.stdout


def map_state(window_id):
    out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "Map State:" in line:
            return line.split(":", 1)[1].strip()
    return ""


def iconic(window_id):
    out = subprocess.run(["xprop", "-id", window_id, "WM_STATE"], capture_output=True,
                         text=True).stdout
    return "window state: Iconic" in out


class Tray(unittest.TestCase):
    def setUp(self):
        if os.path.exists(state_file()):
            os.unlink(state_file())
        self.watcher = Watcher()
        self.client = None

    def tearDown(self):
        if self.client:
            self.client.kill()
        self.watcher.stop()

    def start(self):
        self.client = Client()
        self.win = self.client.window()
        self.assertIsNotNone(self.win, "the main window did not appear")
        self.item = self.watcher.item()
        self.assertIsNotNone(self.item, "the tray did not register (client %s):\n%s" %
                             (self.client.proc.poll(), self.client.error_output()))
        status, out = tray(self.item, "property", "IconName")
        self.assertEqual(status, 0)
        self.icon = json.loads(out)
        self.assertTrue(os.path.isfile(self.icon), self.icon)

    def assert_cleaned_up(self):
        self.assertFalse(os.path.exists(self.icon))
        self.assertFalse(os.path.exists(os.path.dirname(self.icon)))
        errors = self.client.error_output()
        self.assertNotIn("tray unavailable", errors)
        self.assertNotIn("record hotkey unavailable", errors)

    def test_quit_from_the_tray_ends_with_status_zero_after_the_normal_exit(self):
        self.start()
        subprocess.run(["xdotool", "windowsize", self.win, "1200", "760"], check=True)
        self.assertTrue(wait(lambda: geometry(self.win)[2:] == (1200, 760), 10))
        status, _ = tray(self.item, "click", "Quit Zentrope")
        self.assertEqual(status, 0)
        self.assertEqual(self.client.wait_exit(), 0)
        with open(state_file()) as f:
            main = json.load(f)["main"]
        self.assertEqual((main["width"], main["height"]), (1200, 760))
        self.assert_cleaned_up()

    def test_closing_the_window_also_deletes_the_icon(self):
        self.start()
        self.client.close_window()
        self.assertEqual(self.client.wait_exit(), 0)
        self.assertTrue(os.path.exists(state_file()))
        self.assert_cleaned_up()

    def test_minimised_window_is_hidden_until_a_second_launch_brings_it_back(self):
        self.start()
        subprocess.run(["xdotool", "windowminimize", self.win], check=True)
        self.assertTrue(wait(lambda: map_state(self.win) == "IsUnMapped" and not iconic(self.win)))
        second = subprocess.run([client.BINARY], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=60)
        self.assertEqual(second.returncode, 0)
        self.assertTrue(wait(lambda: map_state(self.win) == "IsViewable"))
        self.assertFalse(iconic(self.win))

    def test_without_an_indicator_library_start_up_ends_with_the_load_errors(self):
#Both libraries unloadable : an empty file over every installed copy, in this test
#world's own mount namespace only.
        names = ["libayatana-appindicator3.so.1", "libappindicator3.so.1",
                 "libayatana-appindicator3.so", "libappindicator3.so"]
        targets = set()
        for name in names:
            for path in glob.glob("/usr/lib/*/" + name) + glob.glob("/lib/*/" + name):
                targets.add(os.path.realpath(path))
        self.assertTrue(targets)
        for target in targets:
            subprocess.run(["mount", "--bind", "/dev/null", target], check=True)
        try:
            self.client = Client()
            status = self.client.wait_exit()
        finally:
            for target in targets:
                subprocess.run(["umount", target], check=True)
        self.assertEqual(status, -signal.SIGABRT)
        lines = self.client.error_output().splitlines()
        header = "Failed to load ayatana-appindicator3 or appindicator3 dynamic library"
        self.assertIn(header, lines)
        after = lines[lines.index(header) + 1:][:4]
#Each line is the loader's own error, which starts with the file it tried.
        self.assertEqual([os.path.basename(line.split(":")[0]) for line in after], names, after)


if __name__ == "__main__":
    client.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
