#!/usr/bin/env python3
"""Drive Polezo from Python, the way a teaching notebook would.

Starts Polezo on a pipe, walks a resonance up in frequency and out towards
the unit circle, and after each step sends a "/" line as a marker: Polezo
copies it to its standard output only once it has read every line before it,
so when the marker comes back the notebook knows the picture is that step's.
It ends with Exit and checks that Polezo said goodbye and ended with 0.

    python3 drive_polezo.py                 # Polezo from PATH
    python3 drive_polezo.py --polezo ./build/release/Polezo --pause 0

Standard library only.
"""
import argparse
import subprocess
import sys
import time


def start(program):
    # Line-buffered text both ways: every line goes out when it is written.
    return subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True, bufsize=1)


def show(polezo, pole_hz, pole_radius, zero_hz, zero_radius):
    polezo.stdin.write(f"{pole_hz} {pole_radius} {zero_hz} {zero_radius}\n")


def sync(polezo, tag):
    """Returns once Polezo has read everything written before this call."""
    marker = f"/ {tag}\n"
    polezo.stdin.write(marker)
    for line in polezo.stdout:
        if line == marker:
            return
    raise RuntimeError(f"Polezo ended before the marker {tag!r} came back")


def finish(polezo):
    """Says Exit; returns Polezo's exit status, or 1 if it did not say goodbye."""
    polezo.stdin.write("Exit\n")
    polezo.stdin.close()
    farewell = polezo.stdout.read()
    status = polezo.wait(timeout=30)
    if farewell != "Done ZPlaning!!\n":
        print(f"unexpected last words: {farewell!r}", file=sys.stderr)
        return 1
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--polezo", default="Polezo", help="the program to run (default: Polezo from PATH)")
    parser.add_argument("--pause", type=float, default=0.5, help="seconds to look at each step (default 0.5)")
    args = parser.parse_args()

    polezo = start(args.polezo)
    steps = [(hz, radius) for hz in (500, 1000, 2000, 4000) for radius in (0.8, 0.9, 0.99)]
    try:
        for number, (hz, radius) in enumerate(steps, 1):
            # Zeros at z = 1 and z = -1: a band-pass whose peak sharpens as
            # the poles near the circle.
            show(polezo, hz, radius, -1, -1)
            sync(polezo, f"step {number}")
            print(f"step {number}: poles at {hz} Hz, radius {radius}", flush=True)
            time.sleep(args.pause)
        status = finish(polezo)
    except (BrokenPipeError, RuntimeError) as failure:
        # Polezo has gone (no display, say): its own message is on stderr.
        print(f"Polezo went away: {failure}", file=sys.stderr)
        polezo.kill()
        polezo.wait()
        return 1
    print(f"Polezo ended with status {status}")
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
