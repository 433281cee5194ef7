#!/usr/bin/env python3
# Writes near_ends_reference.h: the cookbook's biquads, made monic, at f0
# near 0 Hz and near 22050 Hz, computed by mpmath at 50 digits, against which
# the designs' double coefficients are held. Run from design/tests:
#   python3 near_ends_reference.py > near_ends_reference.h
from mpmath import mp, mpf, cos, sin, sqrt, pi

mp.dps = 50
FS = mpf(44100)


def cookbook(kind, f0, q):
    w0 = 2 * pi * mpf(f0) / FS
    cw, sw = cos(w0), sin(w0)
    alpha = sw / (2 * mpf(q))
    if kind == "LOWPASS":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
    elif kind == "HIGHPASS":
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
    elif kind == "BANDPASS":
        b = [alpha, 0, -alpha]
    elif kind == "NOTCH":
        b = [1, -2 * cw, 1]
    elif kind == "ALLPASS":
        b = [1 - alpha, -2 * cw, 1 + alpha]
    a = [1 + alpha, -2 * cw, 1 - alpha]
    return [x / a[0] for x in b], [x / a[0] for x in a]


CASES = [(k, f0, q) for k in ("LOWPASS", "HIGHPASS", "BANDPASS", "NOTCH", "ALLPASS")
         for f0, q in (("2", "0.70710678118654752"), ("22048", "0.70710678118654752"), ("22045", "3"))]

print("// Written by near_ends_reference.py (mpmath, 50 digits): the cookbook's")
print("// monic biquads near 0 Hz and near 22050 Hz. Do not edit.")
print("struct NearEndsReference {")
print("    DesignType type;")
print("    double f0, q;")
print("    double b[3], a[3];")
print("};")
print("const NearEndsReference kNearEndsReference[] = {")
for kind, f0, q in CASES:
    b, a = cookbook(kind, f0, q)
    num = lambda v: mp.nstr(v, 20, min_fixed=-1, max_fixed=-1) if v != 0 else "0"
    print("    {DESIGN_%s, %s, %s, {%s}, {%s}}," % (kind, f0, q, ", ".join(num(x) for x in b),
                                                 ", ".join(num(x) for x in a)))
print("};")
