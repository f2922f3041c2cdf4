"""Waits for what a run of the real programs waits for (a window, a box, a
frame), with deadlines that stretch when the machine is slow.

A wait's budget is in seconds of an unloaded machine. Time counts against it
only at the share of a processor this process gets meanwhile, measured every
half second with a short busy loop: under a parallel build the share drops,
and so the wait lasts longer by as much. NEKOFLIP_TEST_SLOWNESS=N multiplies
every budget, for runs known to be slow (under valgrind, say). A wait that
sees progress (what it watches has changed since its last look) gets its
budget afresh, up to RENEWALS more budgets in all, so a slow but moving game
is not cut short while a stuck one still fails. A wait that runs out says how long it
waited, how slow the machine was, and what it saw last.
"""

import os
import time

SLOWNESS_VARIABLE = "NEKOFLIP_TEST_SLOWNESS"
# How often the processor share is measured, and over how long a busy loop.
SAMPLE_EVERY = 0.5
SAMPLE_SPIN = 0.005
# The least share counted, so that a wait on a machine that stopped still ends.
LEAST_SHARE = 0.05
# Progress renews a wait's budget, up to this many budgets in all.
RENEWALS = 3


class TimedOut(Exception):
    """A wait ran out; the message says what it waited for and what it saw."""


def slowness_setting(environ=os.environ):
    """The factor NEKOFLIP_TEST_SLOWNESS sets for every budget, 1 unset."""
    text = environ.get(SLOWNESS_VARIABLE, "").strip()
    if not text:
        return 1.0
    try:
        value = float(text)
    except ValueError:
        value = 0.0
    if not value > 0:
        raise ValueError(f"{SLOWNESS_VARIABLE}={text!r}: want a number above 0")
    return value


def processor_share(spin=SAMPLE_SPIN):
    """The share of a processor this thread had over a short busy loop: near 1
    on an idle machine, less when other processes compete for the processors."""
    wall_start = time.perf_counter()
    cpu_start = time.thread_time()
    while time.perf_counter() - wall_start < spin:
        pass
    wall = time.perf_counter() - wall_start
    cpu = time.thread_time() - cpu_start
    return max(LEAST_SHARE, min(1.0, cpu / wall))


_NOTHING_SEEN = object()


class Deadline:
    """A budget of unloaded seconds, spent at the processor share measured."""

    def __init__(self, budget, clock=time.monotonic, share=processor_share,
                 slowness=None):
        self.budget = budget * (slowness_setting() if slowness is None else slowness)
        self._clock = clock
        self._measure = share
        self.began = self._last = self._sampled = clock()
        self._share = self.least_share = self._measured()
        self.used = 0.0  # since the last progress
        self.spent = 0.0  # in all
        self.renewals = 0
        self.seen = _NOTHING_SEEN

    def _measured(self):
        return max(LEAST_SHARE, min(1.0, self._measure()))

    def _advance(self):
        now = self._clock()
        share = self._share
        if now - self._sampled >= SAMPLE_EVERY:
            self._share = self._measured()
            self._sampled = now
            self.least_share = min(self.least_share, self._share)
            # The time since the last look counts at the lesser of the two shares.
            share = min(share, self._share)
        self.used += (now - self._last) * share
        self.spent += (now - self._last) * share
        self._last = now
        return now

    def expired(self):
        self._advance()
        return self.used >= self.budget or self.spent >= self.budget * (1 + RENEWALS)

    def remaining(self):
        """Wall seconds left, should the share stay as last measured."""
        self._advance()
        left = min(self.budget - self.used, self.budget * (1 + RENEWALS) - self.spent)
        return max(0.0, left / self._share)

    def saw(self, observation):
        """Notes what the wait sees now; a change since the last look is
        progress, which renews the budget."""
        if self.seen is not _NOTHING_SEEN and observation != self.seen:
            self.used = 0.0
            self.renewals += 1
        self.seen = observation

    def account(self, what):
        """The message of a wait that ran out."""
        waited = self._advance() - self.began
        renewed = f", renewed on progress {self.renewals} times" if self.renewals else ""
        text = (f"timed out after {waited:.1f} s waiting for {what} (a budget of "
                f"{self.budget:g} s at full speed{renewed}; this process had as little as "
                f"{self.least_share:.0%} of a processor)")
        if self.seen is not _NOTHING_SEEN:
            text += f"; last seen: {self.seen}"
        return text


def wait_for(what, predicate, budget, interval=0.05, observe=None, **deadline_options):
    """Polls predicate() until it returns a true value, which is returned.

    observe(), when given, says in a few words what there is to see now (called
    after each look that did not find it): a change is progress, and the last
    is named in the TimedOut raised when the budget runs out.
    """
    deadline = Deadline(budget, **deadline_options)
    while True:
        value = predicate()
        if value:
            return value
        if observe is not None:
            deadline.saw(observe())
        if deadline.expired():
            raise TimedOut(deadline.account(what))
        time.sleep(interval)
