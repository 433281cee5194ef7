// Stages for the tests, from the audio-EQ cookbook's formulas written out
// here, normalised so a0 = 1.
#ifndef POLEZO_TARGET_TESTS_DESIGNS_H
#define POLEZO_TARGET_TESTS_DESIGNS_H

#include "arith.h"

#include <cmath>

enum CookbookType { COOK_LOWPASS, COOK_NOTCH, COOK_PEAK, COOK_HIGHPASS };

inline Stage cookbook(CookbookType type, double f0, double q, double gainDb = 0, double fs = 44100)
{
    double w0 = 2 * M_PI * f0 / fs, c = cos(w0), alpha = sin(w0) / (2 * q);
    double A = pow(10, gainDb / 40);
    double b0, b1, b2, a0, a1, a2;
    switch (type) {
    case COOK_LOWPASS:
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case COOK_HIGHPASS:
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case COOK_NOTCH:
        b0 = 1, b1 = -2 * c, b2 = 1, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    default:
        b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * c, a2 = 1 - alpha / A;
        break;
    }
    Stage s = {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    return s;
}

#endif
