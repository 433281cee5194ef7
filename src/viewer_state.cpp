#include "viewer_state.h"

#include <cmath>

float params[PARAM_COUNT];
float outcoeffs[2];
float incoeffs[2];
float sine[kTrigEntries];
float cosine[kTrigEntries];
int myWin;

void fillTrigTables(void)
{
    for (int i = 0; i < kTrigEntries; i++) {
        double angle = i * kTwoPi / kTrigSteps;
        sine[i] = (float)sin(angle);
        cosine[i] = (float)cos(angle);
    }
}
