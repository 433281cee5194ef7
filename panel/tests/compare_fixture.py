# The largest dB difference between two cascades, and where, by a scan of
# four million frequencies with scipy: the fixtures of compare_test.cpp.
#   /usr/bin/python3 panel/tests/compare_fixture.py
import math
import numpy as np
from scipy import signal

def peak(f0, q, g, fs):
    a = 10 ** (g / 40); w = 2 * math.pi * f0 / fs; al = math.sin(w) / (2 * q); a0 = 1 + al / a
    return [(1 + al * a) / a0, -2 * math.cos(w) / a0, (1 - al * a) / a0, 1, -2 * math.cos(w) / a0, (1 - al / a) / a0]

def resonator(f0, r, fs):
    w = 2 * math.pi * f0 / fs
    return [1, 0, 0, 1, -2 * r * math.cos(w), r * r]

fs = 48000
cases = {
    'two peaks': ([peak(1000, 1, 6, fs)], [peak(1200, 2, 6, fs), peak(5000, 0.7, -3, fs)]),
    'close resonances': ([resonator(3000, 0.999, fs)], [resonator(3010, 0.998, fs)]),
}
for name, (a, b) in cases.items():
    f = np.concatenate([np.linspace(0, fs / 2, 2000001), np.geomspace(0.1, fs / 2, 2000001)])
    f.sort()
    _, ha = signal.sosfreqz(np.array(a), worN=f, fs=fs)
    _, hb = signal.sosfreqz(np.array(b), worN=f, fs=fs)
    d = 20 * np.log10(np.abs(ha)) - 20 * np.log10(np.abs(hb))
    i = np.argmax(np.abs(d))
    print('// %s: %.17g dB at %.17g Hz' % (name, d[i], f[i]))
    for s in a + b:
        print('//   ' + ' '.join('%.17g' % x for x in s))
