#include "panel_text.h"

#include "constants.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TypedValue readTypedValue(const char *text, double lo, double hi, double *value)
{
    while (isspace((unsigned char)*text))
        text++;
    if (!*text)
        return TYPED_EMPTY;
    char *end;
    errno = 0;
    double v = strtod(text, &end);
    if (end == text)
        return TYPED_NOT_A_NUMBER;
    while (isspace((unsigned char)*end))
        end++;
    if (*end || std::isnan(v))
        return TYPED_NOT_A_NUMBER;
    if (!(v >= lo && v <= hi))
        return TYPED_OUT_OF_RANGE;
    *value = v;
    return TYPED_OK;
}

const char *typedValueWord(TypedValue t)
{
    switch (t) {
    case TYPED_OK:
        return "";
    case TYPED_EMPTY:
        return "empty";
    case TYPED_NOT_A_NUMBER:
        return "not a number";
    case TYPED_OUT_OF_RANGE:
        return "out of range";
    }
    return "";
}

void formatField(float value, char *buf, size_t size)
{
    // Plain decimals where they are short enough to read, as a person types them.
    if (value == 0 || (fabsf(value) >= 1e-4f && fabsf(value) < 1e7f))
        for (int decimals = 0; decimals <= 10; decimals++) {
            snprintf(buf, size, "%.*f", decimals, value);
            if (strtof(buf, nullptr) == value)
                return;
        }
    for (int digits = 1; digits <= 9; digits++) {
        snprintf(buf, size, "%.*g", digits, value);
        if (strtof(buf, nullptr) == value)
            return;
    }
}

// Like formatField, for the doubles of the analysis: six figures are plenty
// to read, and -0 reads as 0.
static void shortNumber(double v, char *buf, size_t size)
{
    if (v == 0)
        v = 0;
    snprintf(buf, size, "%.6g", v);
}

static void formatDb(double db, char *buf, size_t size)
{
    if (std::isinf(db) && db < 0)
        snprintf(buf, size, "-inf dB");
    else
        snprintf(buf, size, "%.1f dB", db);
}

static void formatFreq(double hz, char *buf, size_t size)
{
    snprintf(buf, size, "%.5g Hz", hz);
}

Readouts makeReadouts(Section s)
{
    Readouts r;
    SectionCoefficients c = sectionCoefficients(s);
    char n[4][32];
    formatField(c.a1, n[0], sizeof n[0]);
    formatField(c.a2, n[1], sizeof n[1]);
    formatField(c.b1, n[2], sizeof n[2]);
    formatField(c.b2, n[3], sizeof n[3]);
    snprintf(r.coefficients, sizeof r.coefficients, "a1 %s   a2 %s   b1 %s   b2 %s", n[0], n[1], n[2], n[3]);

    TransferFunction t = transferFunction(c);
    char b[3][32], a[3][32];
    for (int i = 0; i < 3; i++) {
        shortNumber(t.b[i], b[i], sizeof b[i]);
        shortNumber(t.a[i], a[i], sizeof a[i]);
    }
    snprintf(r.transfer, sizeof r.transfer, "b = [%s, %s, %s]   a = [%s, %s, %s]", b[0], b[1], b[2], a[0], a[1],
             a[2]);

    r.state = sectionStability(c);
    snprintf(r.stability, sizeof r.stability, "%s", stabilityName(r.state));
    // Marked plainly: the viewer's trace is about to run off.
    if (r.state != STABLE)
        for (char *p = r.stability; *p; p++)
            *p = (char)toupper((unsigned char)*p);

    Peak peak = sectionPeak(c);
    char peakDb[24], peakHz[24], dc[24], nyquist[24], width[24];
    formatDb(peak.db, peakDb, sizeof peakDb);
    formatFreq(peak.hz, peakHz, sizeof peakHz);
    formatDb(sectionResponse(c, 0).db, dc, sizeof dc);
    formatDb(sectionResponse(c, kNyquistHz).db, nyquist, sizeof nyquist);
    double bw = poleBandwidthHz(c);
    if (std::isnan(bw))
        snprintf(width, sizeof width, "none");
    else
        formatFreq(bw, width, sizeof width);
    snprintf(r.response, sizeof r.response, "peak %s at %s     gain at 0 Hz %s, at 22050 Hz %s     -3 dB bandwidth %s",
             peakDb, peakHz, dc, nyquist, width);
    return r;
}

int copyText(Section s, char *buf, size_t size)
{
    char line[128];
    formatSectionLine(s, line, sizeof line);
    TransferFunction t = transferFunction(sectionCoefficients(s));
    return snprintf(buf, size, "%sb = [%.9g, %.9g, %.9g]\na = [%.9g, %.9g, %.9g]\n", line, t.b[0], t.b[1], t.b[2],
                    t.a[0], t.a[1], t.a[2]);
}
