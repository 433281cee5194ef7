// Everything is in normalised device coordinates: the window spans -1..1 on
// both axes and no projection is ever set, so the picture stretches with the
// window. In the default 640 x 180 window one unit is 320 pixels across and
// 90 up, hence the 180/640 on x wherever a shape should look round.
//
// A redraw is fixed work with no allocation; every segment is its own
// GL_LINES primitive.
#include "plot.h"

#include "filter.h"
#include "gl_platform.h"
#include "viewer_state.h"

static const float kFrameGray = 0.666f;
static const float kZplaneX = 0.75f;  // centre of the z-plane view
static const float kUnitCircleSize = 0.8f;
static const float kPoleMarkSize = 0.02f;
static const float kZeroMarkSize = 0.03f;

void line(float x1, float y1, float x2, float y2)
{
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

// 33 segments from angle 0: the last one retraces the first, since the
// table's two-pi runs a hair past a full turn.
static void ellipseOutline(float cx, float cy, float s)
{
    float rx = (float)(s * 180.0 / 640.0 * 0.9);
    float prevX = (float)(cx + (double)rx);
    float prevY = cy;
    for (int i = 1; i < kTrigEntries; i++) {
        float x = (float)(cx + (double)rx * cosine[i]);
        float y = (float)(cy + (double)s * sine[i] * 0.9);
        line(prevX, prevY, x, y);
        prevX = x;
        prevY = y;
    }
}

void zcircle(float cx, float cy, float s)
{
    ellipseOutline(cx, cy, s);
}

void zero(float cx, float cy, float s)
{
    ellipseOutline(cx, cy, s);
}

void zex(float cx, float cy, float s)
{
    float hx = (float)((double)0.7f * s);
    float hy = (float)(1.5 * s);
    line(cx - hx, cy - hy, cx + hx, cy + hy);
    line(cx - hx, cy + hy, cx + hx, cy - hy);
}

void fullBox(float g)
{
    glColor3f(g, g, g);
    glRectf(-1, -1, 1, 1);
}

void outtext(float x, float y, const char *text)
{
    glColor3f(0.2f, 0.2f, 0.2f);
    glRasterPos2f(x, y);
    for (const char *c = text; *c; c++)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, *c);
}

void GLHAK_PSsetgray(float g)
{
    glColor3f(g, g, g);
}

// PostScript-style unit square onto -0.97..0.97.
static float psCoord(float u)
{
    return (float)(u * 1.94 - 0.97);
}

void GLHAK_PSline(float x1, float y1, float x2, float y2)
{
    line(psCoord(x1), psCoord(y1), psCoord(x2), psCoord(y2));
}

void drawPolesNZeroes(void)
{
    glColor3f(0, 0, 0);
    glRectf(-0.99f, -0.99f, 0.99f, 0.99f);
    glColor3f(1, 1, 1);
    zcircle(kZplaneX, 0, kUnitCircleSize);

    float poleFreq = params[POLE_FREQ], poleRadius = params[POLE_RADIUS];
    Coeffs a = poleCoefficients(poleFreq, poleRadius);
    outcoeffs[0] = a.c1;
    outcoeffs[1] = a.c2;
    if (pairMarkShown(poleRadius)) {
        Point p = pairMarkCentre(poleFreq, poleRadius);
        zex(p.x, p.y, kPoleMarkSize);
        zex(p.x, -p.y, kPoleMarkSize);
    }

    float zeroFreq = params[ZERO_FREQ], zeroRadius = params[ZERO_RADIUS];
    Coeffs b = zeroCoefficients(zeroFreq, zeroRadius);
    if (pairMarkShown(zeroRadius)) {
        Point p = pairMarkCentre(zeroFreq, zeroRadius);
        zero(p.x, p.y, kZeroMarkSize);
        zero(p.x, -p.y, kZeroMarkSize);
    }
    if (isFixedZeroPair(zeroFreq, zeroRadius)) {
        zero(0.95f, 0, kZeroMarkSize);
        zero(0.55f, 0, kZeroMarkSize);
        b = fixedZeroCoefficients();
    }
    incoeffs[0] = b.c1;
    incoeffs[1] = b.c2;
}

// Despite the name, only the time-domain trace: no spectrum is drawn.
void doNDrawWaveAndSpectrum(void)
{
    Coeffs a = {outcoeffs[0], outcoeffs[1]};
    Coeffs b = {incoeffs[0], incoeffs[1]};
    float response[kTraceSamples];
    impulseResponse(a, b, response);

    const float step = 0.00146484375f;  // 3/2048: 1024 samples span 1.5 units
    float xa = -0.99f;
    float xb = xa + step;
    float ya = 0.5f;
    for (int n = 0; n < kTraceSamples; n++) {
        float yb = (float)(response[n] * 0.1 + 0.5);
        line(xa, ya, xb, yb);
        ya = yb;
        xb = xb + step;
        xa = xa + step;
    }
}

// No clear: the full-window box repaints every pixel, and there is neither
// depth test nor blending, so later drawing simply covers earlier.
void Redraw(void)
{
    fullBox(kFrameGray);
    drawPolesNZeroes();
    doNDrawWaveAndSpectrum();
}
