"""One table of link texts through every way a link reaches the shipped binary: the first launch's
lone argument, a second launch's argument and a page's "deep-link://new-url" announcement. The
unit tests run the same table through the same functions, NUL included, which no command line
can carry."""
import json
import os
import sys
import time
import unittest

import client
from client import Client, loaded, paths_requested, run_second, wait

PREFIX = "zentrope://p"
# Long enough for a navigation that a handled link started to reach the stand-in.
SETTLE = 0.5


def load_cases():
    path = os.path.join(os.environ["ZENTROPE_TEST_DATA"], "fixtures", "site",
                        "deep-link-cases.json")
    with open(path) as f:
        table = json.load(f)["cases"]
    cases = []
    for index, entry in enumerate(table):
        link = bytes.fromhex(entry["hex"]) if "hex" in entry else entry["text"].encode()
        link += b"a" * entry.get("pad", 0)

        def route(value):
            if value is None:
                return None
            path = link[len(PREFIX):].decode() if value is True else value
            return path.split("#", 1)[0]  # the fragment never reaches the service

        cases.append({"index": index, "name": entry["name"], "link": link,
                      "route": route(entry["route"]),
                      "second": route(entry.get("second_launch_route", entry["route"]))})
    return cases


def clear_log():
    open(os.environ["ZENTROPE_STANDIN_LOG"], "w").close()


class DeepLinkPaths(unittest.TestCase):
    def setUp(self):
        clear_log()
        self.cases = load_cases()
        self.first = None

    def tearDown(self):
        if self.first:
            self.first.kill()

    def start_first(self):
        self.first = Client()
        self.assertIsNotNone(self.first.window(), self.first.error_output())
        self.assertTrue(wait(lambda: loaded("/start")))

    def expect_only(self, route, done, allowed=()):
        """Waits for `done` (or `route`) to be asked for; nothing else may have been."""
        self.assertTrue(wait(lambda: (route or done) in paths_requested()), paths_requested())
        others = [p for p in paths_requested() if p not in (route, done) and p not in allowed]
        self.assertEqual(others, [])

    def test_first_launch(self):
        for case in self.cases:
            if b"\0" in case["link"]:
                continue  # a command line cannot hold it
            with self.subTest(case=case["name"]):
                clear_log()
                c = Client(case["link"])
                try:
                    self.assertIsNotNone(c.window(), c.error_output())
                    if case["route"]:
                        self.expect_only(case["route"], None, ("/favicon.ico", "/start"))
                    else:
                        # The link would have been navigated to before the start page's probe.
                        self.assertTrue(wait(lambda: loaded("/start")), paths_requested())
                        self.expect_only(None, "/start", ("/favicon.ico",))
                finally:
                    c.kill()

    def test_second_launch(self):
        self.start_first()
        for case in self.cases:
            if b"\0" in case["link"]:
                continue
            with self.subTest(case=case["name"]):
                clear_log()
                status, _ = run_second(case["link"])
                self.assertEqual(status, 0)
                if case["second"]:
                    self.expect_only(case["second"], None)
                else:
                    time.sleep(SETTLE)
                    done = "/second-%d" % case["index"]
                    self.assertEqual(run_second(PREFIX + done)[0], 0)
                    self.expect_only(None, done)

    def test_page_announcement(self):
        self.start_first()
        for case in self.cases:
            with self.subTest(case=case["name"]):
                clear_log()
                page = "/emit-link.html?case=%d" % case["index"]
                self.assertEqual(run_second(PREFIX + page)[0], 0)
                fixture = (page, "/deep-link-cases.json")
                if case["route"]:
                    self.expect_only(case["route"], None, fixture)
                else:
                    self.expect_only(None, "/announced-%d" % case["index"], fixture)


if __name__ == "__main__":
    client.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
