// What one line does in time: its output for a unit impulse and for a unit
// step, sample by sample in the viewer's own arithmetic, so the first 1024
// samples of the impulse response are the trace Polezo draws.
#ifndef POLEZO_DESIGN_TIME_RESPONSE_H
#define POLEZO_DESIGN_TIME_RESPONSE_H

#include "analysis.h"

// count outputs into out, from a section at rest.
void sectionImpulseResponse(SectionCoefficients c, int count, float *out);
void sectionStepResponse(SectionCoefficients c, int count, float *out);

#endif
