// The target's arithmetic as the panel shows it beside the ideal section:
// which arithmetic (or none), and what it makes of the section with the
// panel's gain, computed once a change for the readouts, the z-plane, the
// plot and Copy alike. No toolkit.
#ifndef POLEZO_PANEL_TARGET_VIEW_H
#define POLEZO_PANEL_TARGET_VIEW_H

#include "section.h"
#include "target_analysis.h"

#include <cstddef>

// The choices of the panel's Target menu: the ideal alone, then each
// arithmetic of kAriths but f64 (the ideal itself), the fixed-point ones
// with floor (as CMSIS-DSP) and then nearest rounding.
const int kTargetChoices = 1 + 2 + 3 * ROUNDING_COUNT;
// "ideal", "f32", "f32-df2t", "q31", "q31 nearest", ... as the menu shows them.
const char *targetChoiceName(int choice);
// The arithmetic and rounding of a choice; 0 for the ideal alone.
int targetChoiceArith(int choice, Arith *a, Rounding *r);

struct TargetShown {
    int on;               // an arithmetic chosen
    Arith arith;
    Rounding rounding;
    Stage ideal;          // the section with the gain in its b
    double gainDb;        // that gain
    StageRoots idealRoots;
    TargetAnalysis a;     // a.ok 0: the coefficients cannot be held, a.why says so
};

// The target for the section with gainDb folded into its numerator; choice
// 0 is none.
void targetFor(TargetShown *t, int choice, Section s, double gainDb);

// One line for the readouts: "q15 postShift 1 · DF1 +7.1, DF2 +98.2 dB ·
// stuck -16351 LSB · -12.0 dBFS" (the l1 headroom of the direct form I
// output and the direct form II state, the limit cycle, the noise floor),
// or why there is none.
void targetReadout(const TargetShown &t, char *buf, size_t size);
// The lines Copy adds: the arithmetic, pCoeffs and the readout.
void targetCopyText(const TargetShown &t, char *buf, size_t size);

#endif
