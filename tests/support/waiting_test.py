#!/usr/bin/env python3
"""The stretching deadlines of waiting.py on a clock of their own: a budget
lasts longer by as much as the processor share drops and as the slowness
setting asks, progress renews it a bounded number of times, and a wait that
runs out names what it saw last."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import waiting  # noqa: E402


class FakeMachine:
    """A clock that moves only when told, and a share read from a schedule of
    (from time, share) pairs."""

    def __init__(self, shares):
        self.now = 0.0
        self.shares = shares

    def clock(self):
        return self.now

    def share(self):
        return [share for since, share in self.shares if since <= self.now][-1]


def wall_seconds_until_timeout(budget, shares, slowness=1.0, observations=None, step=0.1):
    """Runs wait_for on a predicate that is never true, the clock moving by
    `step` each look; returns the fake seconds it lasted and its message."""
    machine = FakeMachine(shares)
    looks = iter(observations) if observations is not None else None

    def never():
        machine.now += step
        return None

    try:
        waiting.wait_for("the box", never, budget, interval=0,
                         observe=(lambda: next(looks)) if looks else None,
                         clock=machine.clock, share=machine.share, slowness=slowness)
    except waiting.TimedOut as timed_out:
        return machine.now, str(timed_out)
    raise AssertionError("wait_for returned on a predicate that is never true")


class StretchTest(unittest.TestCase):
    def test_budget_lasts_as_the_share_and_the_setting_ask(self):
        cases = [
            # (what, shares over time, slowness, wall seconds it must last)
            ("idle machine", [(0, 1.0)], 1.0, 10),
            ("a quarter of a processor", [(0, 0.25)], 1.0, 40),
            ("slowness setting", [(0, 1.0)], 3.0, 30),
            ("both", [(0, 0.5)], 2.0, 40),
            # Half the budget spent idle, then the load comes: 5 + 5 / 0.2.
            ("load from halfway", [(0, 1.0), (5, 0.2)], 1.0, 30),
            # A share below the floor counts as the floor, so the wait ends.
            ("stopped machine", [(0, 0.0001)], 1.0, 10 / waiting.LEAST_SHARE),
        ]
        for what, shares, slowness, want in cases:
            with self.subTest(what):
                lasted, _ = wall_seconds_until_timeout(10, shares, slowness)
                # A change of share counts from the next sample on: the
                # figure holds to a sampling interval at the lowest share.
                lowest = max(waiting.LEAST_SHARE, min(s for _, s in shares))
                slack = waiting.SAMPLE_EVERY / lowest + 0.15 if len(shares) > 1 else 0.15
                self.assertGreaterEqual(lasted, want - slack)
                self.assertLess(lasted, want + slack)

    def test_progress_renews_the_budget_a_bounded_number_of_times(self):
        still, _ = wall_seconds_until_timeout(10, [(0, 1.0)], observations=["same"] * 1000)
        self.assertAlmostEqual(still, 10, delta=0.15)
        # Something new now and then: each renews the budget, up to
        # RENEWALS more budgets in all.
        news = [str(i // 80) for i in range(10000)]  # every 8 s
        moving, message = wall_seconds_until_timeout(10, [(0, 1.0)], observations=news)
        self.assertAlmostEqual(moving, 10 * (waiting.RENEWALS + 1), delta=0.15)
        self.assertIn("renewed on progress 4 times", message)
        # News that stops: a whole budget after the last, it runs out.
        stops = [str(min(i // 80, 2)) for i in range(10000)]  # at 8 s and at 16 s
        stopped, _ = wall_seconds_until_timeout(10, [(0, 1.0)], observations=stops)
        self.assertAlmostEqual(stopped, 26, delta=0.15)

    def test_the_message_says_how_long_how_slow_and_what_was_seen(self):
        _, message = wall_seconds_until_timeout(10, [(0, 0.25)],
                                                observations=["no window named Nekoflip"] * 1000)
        self.assertTrue(message.startswith("timed out after 40."), message)
        self.assertIn("waiting for the box", message)
        self.assertIn("25% of a processor", message)
        self.assertTrue(message.endswith("last seen: no window named Nekoflip"), message)

    def test_a_true_value_is_returned_at_once(self):
        machine = FakeMachine([(0, 1.0)])
        self.assertEqual(waiting.wait_for("it", lambda: "found", 0, clock=machine.clock,
                                          share=machine.share), "found")

    def test_slowness_setting(self):
        for text, want in [("", 1.0), (" 2.5 ", 2.5), ("0.5", 0.5)]:
            with self.subTest(text):
                self.assertEqual(waiting.slowness_setting({waiting.SLOWNESS_VARIABLE: text}),
                                 want)
        self.assertEqual(waiting.slowness_setting({}), 1.0)
        for text in ["fast", "0", "-2", "nan"]:
            with self.subTest(text):
                with self.assertRaises(ValueError):
                    waiting.slowness_setting({waiting.SLOWNESS_VARIABLE: text})

    def test_the_measured_share_is_a_share(self):
        share = waiting.processor_share()
        self.assertGreaterEqual(share, waiting.LEAST_SHARE)
        self.assertLessEqual(share, 1.0)


if __name__ == "__main__":
    unittest.main()
