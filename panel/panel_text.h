// The panel's words and numbers as text, with no toolkit: what a typed value
// means, the readouts under the controls, and what Copy puts on the clipboard.
#ifndef POLEZO_PANEL_TEXT_H
#define POLEZO_PANEL_TEXT_H

#include "analysis.h"
#include "constants.h"
#include "export.h"
#include "section.h"

#include <cstddef>
#include <string>
#include <vector>

enum TypedValue {
    TYPED_OK,
    TYPED_EMPTY,
    TYPED_NOT_A_NUMBER,    // text, trailing junk, NaN
    TYPED_OUT_OF_RANGE,    // a number outside lo..hi, or infinite
};

// Reads a whole field as one number in lo..hi; surrounding blanks are fine.
TypedValue readTypedValue(const char *text, double lo, double hi, double *value);
// The word shown beside a refused field: "empty", "not a number", "out of range".
const char *typedValueWord(TypedValue t);

// What a field in a row of its own says of a refused value: its name, the
// word, and the range it takes ("Pitch: out of range: 1 to 22050 Hz").
void typedRefusal(const char *name, TypedValue t, double lo, double hi, const char *unit, char *buf, size_t size);

// A value as a field shows it: the shortest text that reads back to the
// same float ("0.99", not "0.990000009").
void formatField(float value, char *buf, size_t size);

// The readouts, one line each, of the section times a gain of gainDb (0
// for the section alone, as the viewer has it). No "-0" anywhere.
struct Readouts {
    char coefficients[256];  // a1 a2 b1 b2, as the viewer computes them
    char transfer[256];      // b = [...]  a = [...], b with the gain
    char stability[64];      // "stable" / "ON THE UNIT CIRCLE" / "UNSTABLE"
    Stability state;
    char response[256];      // peak and where, the gains at both ends; for poles on or
                             // outside the circle, unstableReport's sentence
    char bandwidth[128];     // the pole pair's -3 dB bandwidth; empty for poles on or outside the circle
};
// Its frequencies in Hz at rate fs.
Readouts makeReadouts(Section s, double gainDb = 0, double fs = kSampleRate);

// What a response of poles on the unit circle (at poleHz) or outside it
// comes to, in place of a peak and gains that would mislead.
void unstableReport(Stability state, double poleHz, char *buf, size_t size);

// A dB value as the readouts print it: one decimal, "-inf dB", never "-0.0".
void formatDb(double db, char *buf, size_t size);

// The plot's cursor: "1234 Hz   -12.3 dB", and the phase when shown.
// delaySamples: the group delay to add, NaN when it is not shown (or has no
// value there), in ms at rate fs.
void cursorText(double hz, double db, double phaseDeg, int phaseShown, double delaySamples, char *buf, size_t size,
                double fs = kSampleRate);

// What Copy puts on the clipboard: the line as sent, then b (with the gain)
// and a, then the gain.
int copyText(Section s, double gainDb, char *buf, size_t size);

// What Copy as puts there: the line's filter with the panel's gain (gainDb,
// what the section leaves out) in an export format. 0 when a coefficient
// does not fit the format.
int copyAsText(Section s, double gainDb, ExportFormat f, int useDouble, std::string *out, double fs = kSampleRate);

// The items of the Copy as menu, from the export formats' table in its
// order: one a format, labelled as its row says, and two for a format with a
// double form ("C (float)", "C (double)").
struct CopyAsItem {
    std::string label;
    ExportFormat format;
    int useDouble;
};
std::vector<CopyAsItem> copyAsItems(void);

#endif
