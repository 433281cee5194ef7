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
    Stage ideal;          // the selected section with the gain in its b
    double gainDb;        // that gain
    StageRoots idealRoots;
    // The whole cascade as the target runs it, as Listen plays it: the
    // sections not bypassed, the gains (the cascade's and each section's
    // b0) shared out evenly, the sign in the first.
    int stages;
    int selectedStage;    // the selected section's stage; -1 when it is bypassed
    Stage idealStages[kMaxStages];
    StageRoots idealStageRoots[kMaxStages];
    TargetAnalysis a;     // a.ok 0: the coefficients cannot be held, a.why says so
};

// The target for the section with gainDb folded into its numerator; choice
// 0 is none.
void targetFor(TargetShown *t, int choice, Section s, double gainDb);
// The same for the whole of `stages` (n of them, each b0 b1 b2 over 1 a1
// a2 with its gain in its b, the cascade's gain in `gain`), `selected`
// the selected section's index among them or -1, and s with gainDb the
// selected section as the controls hold it.
void targetForCascade(TargetShown *t, int choice, const Stage *stages, int n, double gain, int selected, Section s,
                      double gainDb);

// One line for the readouts: "q15 postShift 1 · DF1 +7.1, DF2 +98.2 dB ·
// stuck -16351 LSB · -12.0 dBFS" (the l1 headroom of the direct form I
// output and the direct form II state, the limit cycle, the noise floor),
// or why there is none. For a cascade, the selected section's and then the
// whole's largest cycle and noise floor: "q15 postShift 2 · §2: DF1 +7,
// DF2 +98 dB, dies out · all 3: §3 stuck, -12.0 dBFS".
void targetReadout(const TargetShown &t, char *buf, size_t size);
// The lines Copy adds: the arithmetic, pCoeffs and the readout.
void targetCopyText(const TargetShown &t, char *buf, size_t size);

#endif
