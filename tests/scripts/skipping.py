"""A test script's skip: exit 77 (ctest's skip) where what it needs is missing, and fail
instead under CI, where ./test installs everything it needs."""
import os
import sys


def skip(reason):
    if os.environ.get("CI"):
        print(f"FAIL: would skip under CI={os.environ['CI']}: {reason}")
        sys.exit(1)
    print("SKIP:", reason)
    sys.exit(77)
