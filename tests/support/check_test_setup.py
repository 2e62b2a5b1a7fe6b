#!/usr/bin/env python3
"""Checks the test set-up of a build folder as ctest sees it (ctest --show-only=json-v1).

- every test has a timeout, so a test that hangs fails instead of stalling CI;
- no label is the name of a test property (the sign of a property list shifted by an empty
  value: LABELS "" TIMEOUT 300 makes "TIMEOUT" a label and leaves the test without a timeout);
- every test labelled "gl" runs under the xvfb wrapper, which gives it a GL context.

Usage: check_test_setup.py CTEST (run in the build folder). Prints each fault; status 1 if any.
"""
import json
import subprocess
import sys

PROPERTY_NAMES = {"TIMEOUT", "LABELS", "ENVIRONMENT", "WORKING_DIRECTORY", "DISABLED", "COST",
                  "DEPENDS", "RUN_SERIAL", "SKIP_REGULAR_EXPRESSION", "WILL_FAIL"}


def faults(tests):
    for test in tests:
        name = test["name"]
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        timeout = props.get("TIMEOUT")
        if not isinstance(timeout, (int, float)) or timeout <= 0:
            yield f"{name}: no timeout"
        labels = props.get("LABELS", [])
        for label in labels:
            if label in PROPERTY_NAMES:
                yield f"{name}: the label {label!r} is a property's name"
        if "gl" in labels and not test.get("command", [""])[0].endswith("xvfb-exec.sh"):
            yield f"{name}: labelled gl but not run under scripts/xvfb-exec.sh"


def main():
    ctest = sys.argv[1] if len(sys.argv) > 1 else "ctest"
    listing = subprocess.run([ctest, "--show-only=json-v1"], check=True, capture_output=True, text=True)
    tests = json.loads(listing.stdout)["tests"]
    found = list(faults(tests))
    for fault in found:
        print(fault)
    print(f"{len(tests)} tests, {len(found)} faults in their set-up")
    return 1 if found or not tests else 0


if __name__ == "__main__":
    sys.exit(main())
