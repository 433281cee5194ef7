// The panel's words and numbers as text, with no toolkit: what a typed value
// means, the readouts under the controls, and what Copy puts on the clipboard.
#ifndef POLEZO_PANEL_TEXT_H
#define POLEZO_PANEL_TEXT_H

#include "analysis.h"
#include "section.h"

#include <cstddef>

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

// A value as a field shows it: the shortest text that reads back to the
// same float ("0.99", not "0.990000009").
void formatField(float value, char *buf, size_t size);

// The readouts, one line each.
struct Readouts {
    char coefficients[256];  // a1 a2 b1 b2, as the viewer computes them
    char transfer[256];      // b = [...]  a = [...]
    char stability[64];      // "stable" / "ON THE UNIT CIRCLE" / "UNSTABLE"
    Stability state;
    char response[256];      // peak and where, the gains at both ends, the -3 dB bandwidth
};
Readouts makeReadouts(Section s);

// What Copy puts on the clipboard: the line as sent, then b and a.
int copyText(Section s, char *buf, size_t size);

#endif
