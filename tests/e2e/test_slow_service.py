"""A link that arrives while the start page still waits for a slow service's answer to its probe."""
import os
import sys
import time
import unittest

import client
from client import Client, loaded, paths_requested, requests, run_second, wait

PROBE_ANSWER_DELAY = 3.0  # the slow stand-in answers every page this long after it arrived


def probe_sent_at():
    return next((r["time"] for r in requests() if r["path"] == "/favicon.ico"), None)


class SlowService(unittest.TestCase):
    def test_a_link_during_the_probe_wins_over_the_hand_over(self):
        # The rounds start the second launch ever later in the last moments of the wait, so
        # that its link reaches the window about when the probe's answer does (a launch takes
        # about a tenth of a second to hand over): a hand-over that starts then must not take
        # the link's place.
        for round_number in range(20):
            with self.subTest(round=round_number):
                open(os.environ["ZENTROPE_STANDIN_LOG"], "w").close()
                first = Client()
                try:
                    self.assertIsNotNone(first.window(), first.error_output())
                    sent = wait(probe_sent_at, 20, step=0.005)
                    self.assertIsNotNone(sent, "the start page sent no probe")
                    launch_at = sent + PROBE_ANSWER_DELAY - 0.2 + 0.01 * round_number
                    time.sleep(max(0.0, launch_at - time.time()))
                    status, _ = run_second("zentrope://p/studio")
                    self.assertEqual(status, 0)
                    self.assertTrue(wait(lambda: loaded("/studio"), 20), paths_requested())
                    # A hand-over that was asked for must not load after the link either; the
                    # stand-in would have answered it by now.
                    handed = [r["time"] for r in requests() if r["path"] == "/start"]
                    if handed:
                        time.sleep(max(0.0, handed[0] + PROBE_ANSWER_DELAY + 0.5 - time.time()))
                    self.assertFalse(loaded("/start"), paths_requested())
                    self.assertIsNone(first.proc.poll())
                finally:
                    first.kill()


if __name__ == "__main__":
    client.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
