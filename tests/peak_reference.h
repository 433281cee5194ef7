// The peak of |H(e^jw)| for a section, worked out apart from the library:
// the response written in c = cos w,
//   |1 + p e^-jw + q e^-2jw|^2 = 4q c^2 + 2p(1 + q) c + (1 - q)^2 + p^2,
// its ends and the turning points of N(c)/D(c), each evaluated directly in
// long double. Another road than the half-angle forms the library takes.
#ifndef POLEZO_TESTS_PEAK_REFERENCE_H
#define POLEZO_TESTS_PEAK_REFERENCE_H

#include <algorithm>
#include <cmath>
#include <complex>

// H(z) = (1 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2), as the viewer runs it.
inline long double cosinePeak(long double a1, long double a2, long double b1, long double b2)
{
    typedef long double LD;
    LD p = b1, q = b2, P = -a1, Q = -a2;
    LD n2 = 4 * q, n1 = 2 * p * (1 + q), n0 = (1 - q) * (1 - q) + p * p;
    LD d2 = 4 * Q, d1 = 2 * P * (1 + Q), d0 = (1 - Q) * (1 - Q) + P * P;
    LD A = n2 * d1 - n1 * d2, B = 2 * (n2 * d0 - n0 * d2), C = n1 * d0 - n0 * d1;
    LD cs[4] = {-1, 1};
    int n = 2;
    if (A == 0) {
        if (B != 0)
            cs[n++] = -C / B;
    } else if (B * B - 4 * A * C >= 0) {
        LD r = sqrtl(B * B - 4 * A * C);
        cs[n++] = (-B + r) / (2 * A);
        cs[n++] = (-B - r) / (2 * A);
    }
    LD best = 0;
    for (int i = 0; i < n; i++) {
        if (!(cs[i] >= -1 && cs[i] <= 1))
            continue;
        LD w = acosl(cs[i]);
        std::complex<LD> z1(cosl(w), -sinl(w));
        LD g = std::abs(((LD)1 + b1 * z1 + b2 * z1 * z1) / ((LD)1 - a1 * z1 - a2 * z1 * z1));
        best = std::max(best, g);
    }
    return best;
}

#endif
