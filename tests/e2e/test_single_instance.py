"""Single instance over the session bus and deep links, with real launches of the binary."""
import os
import signal
import subprocess
import sys
import time
import unittest

import client
from client import Client, loaded, paths_requested, requests, run_second, wait

BUS_NAME = "app.zentrope.desktop.SingleInstance"
OBJECT_PATH = "/app/zentrope/desktop/SingleInstance"


def wait_for_paths(*paths, timeout=20):
    """Waits until every path has been requested; returns the request order of those paths."""
    def seen():
        got = paths_requested()
        return got if all(p in got for p in paths) else None
    got = wait(seen, timeout)
    return [p for p in got if p in paths] if got else None


def start_bus(address):
    """A session bus daemon of the test's own listening at `address`; returns its process id."""
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-pid=1",
                          "--address=" + address], capture_output=True, text=True, check=True)
    return int(out.stdout.split()[0])


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split()[2] == "Z"
    except FileNotFoundError:
        return True


def stop_bus(pid, address):
    os.kill(pid, signal.SIGTERM)
    wait(lambda: gone(pid), 5)
    path = address.split("=", 1)[1].replace("%20", " ")
    if os.path.exists(path):
        os.unlink(path)


def visible(window_id):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zentrope$"],
                         capture_output=True, text=True).stdout.split()
    return window_id in out


def windows_of(pid):
    return subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "^Zentrope$"],
                          capture_output=True, text=True).stdout.split()


class SingleInstance(unittest.TestCase):
    def setUp(self):
        log = os.environ["ZENTROPE_STANDIN_LOG"]
        open(log, "w").close()
        self.first = None

    def tearDown(self):
        if self.first:
            self.first.kill()

    def start_first(self, *args):
        self.first = Client(*args)
        self.window = self.first.window()
        self.assertIsNotNone(self.window, "the first instance's window did not appear")
        return self.first

    def test_second_launch_hands_its_link_over_and_exits(self):
        self.start_first()
        self.assertTrue(wait(lambda: loaded("/start")))
        status, _ = run_second("zentrope://p/studio")
        self.assertEqual(status, 0)
        self.assertEqual(wait_for_paths("/studio"), ["/studio"])
        self.assertIsNone(self.first.proc.poll())

    def test_every_link_argument_is_handled_in_order(self):
        self.start_first()
        self.assertTrue(wait(lambda: loaded("/start")))
        status, _ = run_second("--autostart", "zentrope://p/a", "zentrope://P/b")
        self.assertEqual(status, 0)
        # The second navigation may overtake the first before it reaches the network; it must
        # come last.
        self.assertTrue(wait_for_paths("/b"))
        self.assertIn(paths_requested()[-1], ["/b"])
        got = paths_requested()
        if "/a" in got:
            self.assertLess(got.index("/a"), got.index("/b"))

    def test_first_launch_takes_only_a_sole_link(self):
        self.start_first("--autostart", "zentrope://p/a", "zentrope://P/b")
        self.assertTrue(wait_for_paths("/start"))
        time.sleep(1)
        self.assertNotIn("/a", paths_requested())
        self.assertNotIn("/b", paths_requested())

    def test_capitalised_scheme(self):
        # As the sole argument of a first launch the URL parser lower-cases the scheme...
        self.start_first("ZENTROPE://p/capital")
        self.assertEqual(wait_for_paths("/capital"), ["/capital"])
        # ...but a second launch's arguments are compared as they are.
        status, _ = run_second("ZENTROPE://p/ignored")
        self.assertEqual(status, 0)
        time.sleep(1.5)
        self.assertNotIn("/ignored", paths_requested())

    def test_second_launch_without_arguments_brings_the_window_back(self):
        self.start_first()
        self.assertTrue(wait(lambda: loaded("/start")))
        subprocess.run(["xdotool", "windowunmap", "--sync", self.window], check=True)
        self.assertFalse(visible(self.window))
        before = len(paths_requested())
        status, _ = run_second()
        self.assertEqual(status, 0)
        self.assertTrue(wait(lambda: visible(self.window), 10))
        time.sleep(0.5)
        self.assertEqual(len(paths_requested()), before)  # no navigation

    def test_a_plain_bus_client_reaches_the_callback(self):
        self.start_first()
        self.assertTrue(wait(lambda: loaded("/start")))
        subprocess.run(["gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path",
                        OBJECT_PATH, "--method", "org.SingleInstance.DBus.ExecuteCallback",
                        "--", "['zentrope-desktop', 'zentrope://p/from-gdbus']", "/"],
                       check=True, stdout=subprocess.DEVNULL)
        self.assertEqual(wait_for_paths("/from-gdbus"), ["/from-gdbus"])

    def test_two_launches_share_a_bus_whenever_one_can_be_reached(self):
        world = os.environ["ZENTROPE_TEST_WORLD"]
        live = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        dead = "unix:path=" + os.path.join(world, "nothing", "bus")
        # A bus whose path holds a blank, so that its address must carry an escape.
        os.makedirs(os.path.join(world, "a b"))
        escaped = "unix:path=" + os.path.join(world, "a%20b", "bus")
        runtime_bus = os.path.join(os.environ["XDG_RUNTIME_DIR"], "bus")
        cases = [
            ("escaped path", escaped, escaped, True),
            ("list with a dead second entry", live + ";" + dead, None, True),
            ("list with a dead first entry", dead + ";" + live, None, True),
            ("list with an unparsable first entry", "not an entry;" + live, None, True),
            ("unparsable", "not an address", None, False),
            ("socket that is not there", dead, None, False),
            ("absent, nothing in XDG_RUNTIME_DIR", None, None, False),
            ("absent, a bus at XDG_RUNTIME_DIR/bus", None, "unix:path=" + runtime_bus, True),
        ]
        for number, (name, address, own_bus, shared) in enumerate(cases):
            with self.subTest(case=name):
                bus = start_bus(own_bus) if own_bus else None
                env = dict(os.environ)
                env.pop("DBUS_SESSION_BUS_ADDRESS")
                if address:
                    env["DBUS_SESSION_BUS_ADDRESS"] = address
                a = Client(env=env)
                try:
                    self.assertIsNotNone(a.window(), a.error_output())
                    if shared:
                        route = "/bus-case-%d" % number
                        status, _ = run_second("zentrope://p" + route, env=env)
                        self.assertEqual(status, 0)
                        self.assertEqual(wait_for_paths(route), [route])
                    else:
                        b = Client(env=env)
                        try:
                            self.assertIsNotNone(b.window(), b.error_output())
                            self.assertIsNone(b.proc.poll())
                        finally:
                            b.kill()
                    self.assertIsNone(a.proc.poll(), a.error_output())
                finally:
                    a.kill()
                    if bus:
                        stop_bus(bus, own_bus)

    def test_a_second_launch_needs_no_display(self):
        self.start_first()
        self.assertTrue(wait(lambda: loaded("/start")))
        # No display at all, and one that refuses the connection.
        for number, display in enumerate((None, ":4242")):
            with self.subTest(display=display):
                env = dict(os.environ)
                env.pop("DISPLAY")
                if display:
                    env["DISPLAY"] = display
                route = "/without-display-%d" % number
                status, _ = run_second("zentrope://p" + route, env=env)
                self.assertEqual(status, 0)
                self.assertEqual(wait_for_paths(route), [route])
        self.assertIsNone(self.first.proc.poll())

    def test_a_first_launch_without_a_display_fails_clearly(self):
        env = dict(os.environ)
        env.pop("DISPLAY")
        c = Client(env=env)
        self.assertNotEqual(c.wait_exit(), 0)
        self.assertIn("error while running the Zentrope desktop application: failed to initialise "
                      "GTK: cannot open the display (DISPLAY is not set)", c.error_output())

    def test_a_killed_instance_leaves_the_name_to_the_next(self):
        self.start_first()
        self.first.proc.send_signal(signal.SIGKILL)
        self.first.wait_exit()
        self.start_first()
        self.assertIsNone(self.first.proc.poll())

    def test_launches_started_together_leave_one_instance_and_lose_no_link(self):
        for round_number in range(20):
            with self.subTest(round=round_number):
                links = {"a": "/r%da" % round_number, "b": "/r%db" % round_number}
                a = Client("zentrope://p" + links["a"])
                b = Client("zentrope://p" + links["b"])
                try:
                    # One of them hands over and exits 0; the other keeps running.
                    def one_left():
                        done = [c for c in (a, b) if c.proc.poll() is not None]
                        return done if len(done) == 1 else None
                    done = wait(one_left, 20)
                    self.assertIsNotNone(done, "expected exactly one launch to exit")
                    self.assertEqual(done[0].proc.returncode, 0)
                    running, handed = (b, links["a"]) if done[0] is a else (a, links["b"])
                    self.assertIsNotNone(running.window())
                    # The handed-over link comes after the running instance's own, so that is
                    # where the window ends up, whenever the handover arrived.
                    self.assertTrue(wait_for_paths(handed), paths_requested())
                    time.sleep(0.3)
                    self.assertEqual(paths_requested()[-1], handed)
                    self.assertIsNone(running.proc.poll())
                finally:
                    a.kill()
                    b.kill()
                    open(os.environ["ZENTROPE_STANDIN_LOG"], "w").close()


if __name__ == "__main__":
    client.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
