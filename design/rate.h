// The sample rate a person works at. The line keeps the viewer's meaning:
// its frequencies are angles at the viewer's own 44100 Hz. At a rate fs, a
// frequency f is the angle 2 pi f / fs, which the line writes as
// f * 44100 / fs; every frequency a person types or reads goes through the
// two functions below, and nothing else in the design library knows the
// line's frame.
#ifndef POLEZO_DESIGN_RATE_H
#define POLEZO_DESIGN_RATE_H

#include <cstddef>

// From a rate too slow to matter up to the fastest sound hardware's.
const double kLowestRate = 1;
const double kHighestRate = 384000;

// A finite rate in kLowestRate..kHighestRate.
int rateUsable(double fs);

// "from 1 to 384000 Hz", for the refusal of one that is not.
const char *rateRangeText(void);

// f Hz at rate fs as the line writes it, and back. Exact at fs = 44100,
// at 0 and at the Nyquist frequency, where a round trip through a
// multiplication and a division would not be.
double lineHz(double hz, double fs);
double hzAtRate(double lineHzValue, double fs);

// The rate as a message shows it: "48000 Hz", "44100 Hz", "22050.5 Hz".
void formatRate(double fs, char *buf, size_t size);

#endif
