#!/usr/bin/env python3
"""Names every test that the last CTest run of a build folder skipped, with
the reason the test gave, so that a run's end says why each one did not run.

  scripts/skipped_tests.py build/linux [build/linux-asan ...]

A test says why in its output: a line "SKIPPED: <reason>" (the end-to-end
scripts), or GoogleTest's "<file>:<line>: Skipped" followed by the reason.
"""

import os
import re
import sys

BLOCK = re.compile(r'^\d+/\d+ Test: (?P<name>\S+)\n.*?^Output:\n-+\n(?P<output>.*?)^<end of output>',
                   re.M | re.S)


def reasons(output):
    for line in output.splitlines():
        if line.startswith("SKIPPED:"):
            return line[len("SKIPPED:"):].strip()
    lines = output.splitlines()
    for number, line in enumerate(lines):
        if line.endswith(": Skipped") and number + 1 < len(lines):
            return lines[number + 1].strip() or "no reason given"
    return None


def main():
    found = 0
    for folder in sys.argv[1:]:
        log = os.path.join(folder, "Testing", "Temporary", "LastTest.log")
        if not os.path.isfile(log):
            continue
        with open(log, errors="replace") as f:
            text = f.read()
        for block in BLOCK.finditer(text):
            reason = reasons(block.group("output"))
            if reason is None:
                continue
            if found == 0:
                print("Skipped on purpose:")
            found += 1
            print(f"  {block.group('name')} ({os.path.basename(folder)}): {reason}")
    if found == 0:
        print("No test was skipped.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
