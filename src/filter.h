// The filter behind the picture, as plain arithmetic with no GL: where a
// conjugate pair's marks go, the coefficients it gives, and the impulse
// response of y[n] = x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2].
//
// Every formula runs in double from float inputs and is rounded to float
// once, when stored; the picture is defined by exactly that arithmetic.
#ifndef POLEZO_FILTER_H
#define POLEZO_FILTER_H

const int kTraceSamples = 1024;

// The two coefficients of one pair's factor: a1, a2 for the poles, b1, b2
// for the zeros.
struct Coeffs {
    float c1;
    float c2;
};

// A place in the window, in normalised device coordinates.
struct Point {
    float x;
    float y;
};

// Centre of the upper mark of the pair at freq Hz and the given radius, in
// window coordinates; the lower mark mirrors it in y.
Point pairMarkCentre(float freq, float radius);

// A pair is drawn only when its scaled radius clears the smallest mark.
int pairMarkShown(float radius);

Coeffs poleCoefficients(float freq, float radius);  // a1, a2
Coeffs zeroCoefficients(float freq, float radius);  // b1, b2

// A zero frequency and radius of exactly -1 select zeros at z = 1 and z = -1.
int isFixedZeroPair(float freq, float radius);
Coeffs fixedZeroCoefficients(void);

// The section's memory: its last two inputs and outputs.
struct SectionState {
    float in1, in2;
    float out1, out2;
};

// The next output for input x, the state moved on. Nothing is clamped:
// unstable filters overflow to inf and then NaN, as the arithmetic gives.
float sectionOutput(Coeffs a, Coeffs b, float x, SectionState *s);

// First kTraceSamples outputs for a unit impulse, from a state at rest.
void impulseResponse(Coeffs a, Coeffs b, float out[kTraceSamples]);

#endif
