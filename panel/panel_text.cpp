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

void typedRefusal(const char *name, TypedValue t, double lo, double hi, const char *unit, char *buf, size_t size)
{
    snprintf(buf, size, "%s: %s: %g to %g %s", name, typedValueWord(t), lo, hi, unit);
}

void formatField(float value, char *buf, size_t size)
{
    if (value == 0)
        value = 0;  // -0 reads as 0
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

void formatDb(double db, char *buf, size_t size)
{
    if (std::isinf(db))
        snprintf(buf, size, db < 0 ? "-inf dB" : "inf dB");
    else if (std::isnan(db))
        snprintf(buf, size, "no value");
    else
        snprintf(buf, size, "%.1f dB", fabs(db) < 0.05 ? 0.0 : db);
}

static void formatFreq(double hz, char *buf, size_t size)
{
    snprintf(buf, size, "%.5g Hz", fabs(hz) < 5e-5 ? 0.0 : hz);
}

void unstableReport(Stability state, double poleHz, char *buf, size_t size)
{
    char hz[32];
    formatFreq(fabs(poleHz), hz, sizeof hz);
    if (state == ON_UNIT_CIRCLE)
        snprintf(buf, size, "poles on the unit circle: the response is infinite at %s, and the output rings on for ever", hz);
    else
        snprintf(buf, size, "poles outside the unit circle: the output grows without bound, so there is no response to report");
}

void cursorText(double hz, double db, double phaseDeg, int phaseShown, double delaySamples, char *buf, size_t size,
                double fs)
{
    char f[32], d[32];
    formatFreq(hz, f, sizeof f);
    formatDb(db, d, sizeof d);
    if (phaseShown && std::isfinite(phaseDeg))
        snprintf(buf, size, "%s   %s   %.1f\xc2\xb0", f, d, fabs(phaseDeg) < 0.05 ? 0.0 : phaseDeg);
    else if (std::isfinite(delaySamples))
        snprintf(buf, size, "%s   %s   %.3g ms (%.4g samples)", f, d,
                 fabs(delaySamples) < 5e-5 ? 0.0 : delaySamples * 1000 / fs,
                 fabs(delaySamples) < 5e-5 ? 0.0 : delaySamples);
    else
        snprintf(buf, size, "%s   %s", f, d);
}

Readouts makeReadouts(Section s, double gainDb, double fs)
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
    double g = pow(10, gainDb / 20);
    char b[3][32], a[3][32];
    for (int i = 0; i < 3; i++) {
        shortNumber(g * t.b[i], b[i], sizeof b[i]);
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

    if (r.state != STABLE) {
        unstableReport(r.state, rootHzAt(sectionRoots(c).poles[0], fs), r.response, sizeof r.response);
        r.bandwidth[0] = 0;
        return r;
    }
    Peak peak = sectionPeakAt(c, fs);
    char peakDb[24], peakHz[24], dc[24], nyquist[24], width[24], half[24];
    formatDb(peak.db + gainDb, peakDb, sizeof peakDb);
    formatFreq(peak.hz, peakHz, sizeof peakHz);
    formatDb(sectionResponse(c, 0).db + gainDb, dc, sizeof dc);
    formatDb(sectionResponse(c, kNyquistHz).db + gainDb, nyquist, sizeof nyquist);
    double bw = poleBandwidthAt(c, fs);
    if (std::isnan(bw))
        snprintf(width, sizeof width, "none");
    else
        formatFreq(bw, width, sizeof width);
    formatFreq(fs / 2, half, sizeof half);
    snprintf(r.response, sizeof r.response, "peak %s at %s     gain at 0 Hz %s, at %s %s", peakDb, peakHz, dc, half,
             nyquist);
    snprintf(r.bandwidth, sizeof r.bandwidth, "-3 dB bandwidth of the pole pair alone %s", width);
    return r;
}

// %.9g of a double, with -0 as 0.
static double noMinusZero(double v)
{
    return v == 0 ? 0 : v;
}

int copyText(Section s, double gainDb, char *buf, size_t size)
{
    char line[128];
    formatSectionLine(s, line, sizeof line);
    TransferFunction t = transferFunction(sectionCoefficients(s));
    double g = pow(10, gainDb / 20);
    char db[24];
    formatDb(gainDb, db, sizeof db);
    return snprintf(buf, size,
                    "%sb = [%.9g, %.9g, %.9g]\na = [%.9g, %.9g, %.9g]\ngain = %.9g  # %s, in b; the line leaves it out\n",
                    line, noMinusZero(g * t.b[0]), noMinusZero(g * t.b[1]), noMinusZero(g * t.b[2]), t.a[0],
                    noMinusZero(t.a[1]), noMinusZero(t.a[2]), g, db);
}

int copyAsText(Section s, double gainDb, ExportFormat f, int useDouble, std::string *out, double fs)
{
    *out = exportHeader(f);
    return formatExport(f, useDouble, lineFilter(s, pow(10, gainDb / 20), fs), out);
}

std::vector<CopyAsItem> copyAsItems(void)
{
    std::vector<CopyAsItem> items;
    for (int i = 0; i < EXPORT_FORMAT_COUNT; i++) {
        ExportFormat f = (ExportFormat)i;
        std::string label = exportFormatInfo(f).label;
        if (exportFormatHasDouble(f)) {
            items.push_back({label + " (float)", f, 0});
            items.push_back({label + " (double)", f, 1});
        } else {
            items.push_back({label, f, 0});
        }
    }
    return items;
}
