#include "rate.h"

#include "constants.h"

#include <cmath>
#include <cstdio>

int rateUsable(double fs)
{
    return std::isfinite(fs) && fs >= kLowestRate && fs <= kHighestRate;
}

const char *rateRangeText(void)
{
    return "from 1 to 384000 Hz";
}

// Dividing by the rate first keeps fs / 2 at exactly half the viewer's
// rate, so the Nyquist frequency lands on the negative real axis.
double lineHz(double hz, double fs)
{
    return fs == kSampleRate ? hz : hz / fs * kSampleRate;
}

double hzAtRate(double lineHzValue, double fs)
{
    return fs == kSampleRate ? lineHzValue : lineHzValue / kSampleRate * fs;
}

void formatRate(double fs, char *buf, size_t size)
{
    snprintf(buf, size, "%.9g Hz", fs);
}
