// A link-time stand-in for the GL and GLUT drawing calls the plot makes: each
// call is recorded, so tests see the exact coordinates and colours passed.
#ifndef POLEZO_GL_RECORDER_H
#define POLEZO_GL_RECORDER_H

#include <array>
#include <string>
#include <vector>

enum GlCall { GL_CALL_BEGIN, GL_CALL_END, GL_CALL_VERTEX, GL_CALL_COLOR3, GL_CALL_COLOR4,
              GL_CALL_RECT, GL_CALL_RASTER_POS, GL_CALL_BITMAP_CHAR };

struct GlEvent {
    GlCall call;
    float v[4];   // coordinates or colour components, as passed
    int i;        // primitive mode for BEGIN, character for BITMAP_CHAR
};

typedef std::array<float, 3> Rgb;

struct Segment {
    float x1, y1, x2, y2;
    Rgb colour;   // the colour current at the segment, red, green and blue
};

extern std::vector<GlEvent> glEvents;

void clearGlEvents(void);

// The GL_LINES primitives recorded, in order; fails the test on any
// malformed begin/end pairing.
std::vector<Segment> recordedSegments(void);

// The colour and rectangle calls, as text like "color3 0.666 0.666 0.666".
std::vector<std::string> recordedFills(void);

#endif
