#include "section.h"

#include "filter.h"
#include "line_protocol.h"

#include <cstdio>

int formatSectionLine(Section s, char *buf, size_t size)
{
    // Nine significant digits name every float exactly.
    return snprintf(buf, size, "%.9g %.9g %.9g %.9g\n", s.poleHz, s.poleRadius, s.zeroHz, s.zeroRadius);
}

int sectionHasFixedZeros(Section s)
{
    return isFixedZeroPair(s.zeroHz, s.zeroRadius);
}

int parseSectionLine(const char *text, Section *s)
{
    float values[PARAM_COUNT] = {s->poleHz, s->poleRadius, s->zeroHz, s->zeroRadius};
    int n = parseParameterLine(text, values);
    s->poleHz = values[POLE_FREQ];
    s->poleRadius = values[POLE_RADIUS];
    s->zeroHz = values[ZERO_FREQ];
    s->zeroRadius = values[ZERO_RADIUS];
    return n;
}
