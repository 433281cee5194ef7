// The sections list's operations on a chain, as plain functions of values:
// add, duplicate, delete, move, bypass, select, and a design's sections put
// in place of the selected one or of them all. Each takes the chain and its
// selection and gives the new ones, so that the panel state applies one as
// one change, one step of the history. And how a row of the list, and the
// controls, see a section: its kind and frequency, and the line with the
// gain it carries in b0.
#ifndef POLEZO_PANEL_CHAIN_EDIT_H
#define POLEZO_PANEL_CHAIN_EDIT_H

#include "panel_file.h"
#include "section.h"

struct ChainPick {
    PanelChain chain;
    int selected;
};

// A section made of a line: b0 times the line's monic numerator, as the
// viewer computes its coefficients, over its denominator.
CascadeSection sectionOfLine(Section line, double b0);

// The line a section is, when the viewer can show it, and the gain b0 it
// carries (negative for a section that turns the signal over); 0 with the
// reason in why when it cannot be a line.
int lineOfSection(const CascadeSection &s, Section *line, double *b0, char *why, int size);

// A new section after the selected one, selected: `s` by hand. 0 when the
// chain is full (kCascadeMaxSections).
int chainAdd(ChainPick *p, const CascadeSection &s, const char *kind);
// A copy of the selected one after it, selected; 0 when full.
int chainDuplicate(ChainPick *p);
// The selected one goes and the one after it (or before, at the end) is
// selected; the last one left is put back as `start` by hand, not bypassed.
void chainDelete(ChainPick *p, const CascadeSection &start);
// The selected one up (by -1) or down (by 1), still selected; 0 at an end.
int chainMove(ChainPick *p, int by);
void chainToggleBypass(ChainPick *p);
// 0 when i is outside the chain.
int chainSelect(ChainPick *p, int i);

// The selected section replaced by the design's sections, in order (all:
// every section replaced by them), each tagged `kind`, the first of them
// selected, and the design's gain put into its first section's b, so the
// chain's own gain stays. 0 when they would not fit, with the reason.
int chainPutDesign(ChainPick *p, const Cascade &design, const char *kind, int all, char *why, int size);

// The frequency a row shows: the upper pole's angle, or the zeros' when
// the poles sit at the origin or on the real axis, in Hz at fs.
double sectionRowHz(const CascadeSection &s, double fs);
// A row of the list: "2  peak  1000 Hz", with "(bypassed)" after it.
void sectionRowText(const PanelChain &c, int i, char *buf, int size);

#endif
