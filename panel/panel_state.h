// What the panel holds, with no toolkit: the cascade it tunes (A) and the
// one kept as B, the section of A that is selected, the line of it the
// viewer was last sent, the zeros the controls keep while the fixed zeros
// are on, and the gain the selected section carries beside its line.
//
// Every change, from a slider, a field, an arrow key, the toggle, a design,
// a drag in a z-plane or an undo, is one Change given to applyChange(),
// which says what changed. The program keeps its one current state here
// too: panelChange() applies a change to it and tells every listener, so a
// new reader of the state (the viewer's pipe, audio, a history) registers
// once in main and no callback changes for it.
//
//   Change c = valueChange(CONTROL_POLE_RADIUS, 0.99, STEP_OWN);
//   int changed = panelChange(c);
//   if (changed & CHANGED_SECTION) ... redo the readouts and the plot
//
// FLTK thread only; nothing here blocks.
#ifndef POLEZO_PANEL_STATE_H
#define POLEZO_PANEL_STATE_H

#include "chain_edit.h"
#include "constants.h"
#include "design.h"
#include "section.h"

#include <cstddef>

// The four controls, top to bottom.
enum Control { CONTROL_POLE_HZ, CONTROL_POLE_RADIUS, CONTROL_ZERO_HZ, CONTROL_ZERO_RADIUS, CONTROL_COUNT };

// The gain a person may type, either way.
const double kGainLimitDb = 400;

// The state a panel starts in unless a line is given: a resonance at 1 kHz
// that rings for a few hundred samples, and zeros on the unit circle at
// 6 kHz that cut a notch to the floor of the response.
const Section kStartSection = {1000, 0.98f, 6000, 1};

// Whether a value is one the controls accept: frequencies 0..22050 Hz,
// radii 0..kRadiusTypedMax, and the fixed zeros' -1 -1. Used for the
// starting line, designs and the panel state; the fields apply the same
// ranges.
int sectionInRange(Section s);
// The first value of s outside them, said with its control and the range
// ("the zero radius 2e+07 lies outside 0 to 1000000"); 0 when all are in.
int sectionRangeProblem(Section s, char *buf, int size);
// A control's range as a person reads it: "0 to 22050 Hz".
// At rate fs: "0 to 24000 Hz" at 48000 Hz.
void controlRange(int frequency, char *buf, int size, double fs = kSampleRate);

// A snapshot: all a history needs to bring the panel back. The selected
// section of A is always `section` times its gain (b0, of the sign it
// has), while lineShown; a selected section the viewer cannot show (two
// different real roots) leaves section at the last line it could, and the
// controls, the design row and the gain refuse to change it. The line's
// frequencies are the viewer's, angles at 44100 Hz; the panel shows and
// takes them in Hz at A's rate, panelRate() (rate.h).
struct PanelState {
    Section section;     // what the viewer was last sent
    Section keptZeros;   // zeroHz, zeroRadius: what the zero controls show while the fixed zeros are on
    double gainDb;       // the selected section's gain, |b0| in dB; the line never carries it
    int lineShown;       // section is the selected one's line
    PanelChain a;        // the cascade tuned: what the plot sums and Listen plays
    int selected;        // in a
    int hasB;            // Keep as B has been pressed
    PanelChain b;
    int designed;        // the selected section is the design below as made; a hand's change ends that
    DesignRequest design;
    double designGainDb; // the design's own gain, against which gainDb may have moved
};

enum ChangeKind {
    CHANGE_VALUE,        // one control to `value`
    CHANGE_PAIR,         // the pole pair (pole 1) or the zero pair (pole 0) to (hz, radius)
    CHANGE_FIXED_ZEROS,  // the fixed zeros on (on 1) or off, the zero controls kept meanwhile
    CHANGE_DESIGN,       // `section` and `gainDb` from a design
    CHANGE_GAIN,         // the gain alone to `gainDb`
    CHANGE_RESTORE,      // the whole of `restore` back, as an undo or redo does
    CHANGE_CHAIN,        // A and its selection to `pick`: the sections list, a design of many sections
    CHANGE_KEEP_B,       // B becomes a copy of A
    CHANGE_SWAP_AB,      // A and B change places
    CHANGE_OPEN,         // the whole of `restore` from a file: a step of the history, as no undo is
    CHANGE_RATE,         // `restore`: the panel at another rate, from stateAtRate
};

// How a change counts as a step of a history: a drag from press to release
// is one step, a run of arrow keys on one control is one.
enum ChangeStep {
    STEP_OWN,    // a step of its own
    STEP_DRAG,   // part of the drag numbered `gesture`
    STEP_NUDGE,  // an arrow key on `control`
};

struct Change {
    ChangeKind kind;
    ChangeStep step;
    long gesture;        // STEP_DRAG: which press it belongs to
    int control;         // CHANGE_VALUE, and STEP_NUDGE
    double value;        // CHANGE_VALUE; a frequency in Hz at the panel's rate
    int pole;            // CHANGE_PAIR
    double hz, radius;   // CHANGE_PAIR; hz on the line, the viewer's angle
    int on;              // CHANGE_FIXED_ZEROS
    Section section;     // CHANGE_DESIGN
    double gainDb;       // CHANGE_DESIGN, CHANGE_GAIN
    char designKind[kSectionKindSize];  // CHANGE_DESIGN: the design's name, the section's kind from now on
    int designed;        // CHANGE_DESIGN: the request below made it
    DesignRequest design;
    PanelState restore;  // CHANGE_RESTORE, CHANGE_RATE
    ChainPick pick;      // CHANGE_CHAIN
};

Change valueChange(int control, double value, ChangeStep step, long gesture = 0);
Change pairChange(int pole, double hz, double radius, ChangeStep step, long gesture = 0);
Change fixedZerosChange(int on);
// kind: the design's name for the sections list; null leaves the kind.
Change designChange(Section section, double gainDb, const char *kind = nullptr);
// A design's section and gain, with its request, which a change of rate
// makes again at the new rate.
Change designChangeOf(const Design &d, const DesignRequest &request);
Change gainChange(double gainDb);
Change restoreChange(PanelState state);
Change chainChange(const ChainPick &pick);
Change keepBChange(void);
Change swapChange(void);
Change openChange(PanelState state);

// What applyChange reports, as bits.
enum {
    CHANGED_SECTION = 1,   // the line: send it, redo the readouts and the plot
    CHANGED_CONTROLS = 2,  // what the controls show, or whether the zero controls are active
    CHANGED_GAIN = 4,      // the readouts and the plot
    CHANGE_REFUSED = 8,    // outside the controls' range (sectionInRange); nothing changed
    CHANGED_CHAIN = 16,    // A's sections or the selection, beyond the selected one's line and gain
                           // (CHANGED_SECTION, CHANGED_GAIN; an undo reports it whenever A differs):
                           // the list, the other sections' marks
    CHANGED_B = 32,        // B: its curve and the comparison
    CHANGED_RATE = 64,     // the rate: the plot's axis, Listen's device, every frequency shown
};

// The rate the panel works at: A's, which B shares.
inline double panelRate(const PanelState &s)
{
    return s.a.cascade.fs;
}

// The panel as it would be at rate fs, its frequencies kept in Hz: a design
// made again at fs, and a section by hand moved so that each pair keeps its
// place in the s-plane (z = e^(sT): the angle and the log of the radius
// scale by the old rate over the new). 0 with the reason in why when a
// frequency would lie above fs / 2 or the design does not hold at fs.
int stateAtRate(const PanelState &s, double fs, PanelState *out, char *why, size_t size);
Change rateChange(const PanelState &at);

// The start: `start` as given, the zero controls at its zeros or, if they
// are the fixed zeros, at kStartSection's; A its one section, by hand, at
// rate fs, and no B.
PanelState initialPanelState(Section start, double fs = kSampleRate);
// The state of a chain and its selection: the line the selected section
// is, or, when it is none, `shown` kept for the viewer.
PanelState stateOfChain(const PanelState &s, const ChainPick &pick);
// The selection as it stands, for the list's operations.
ChainPick chainPickOf(const PanelState &s);

// Applies c to *s and returns the CHANGED_ bits; 0 when c leaves *s as it
// was. A zero value or pair given while the fixed zeros are on goes to the
// kept zeros, and the section stays.
int applyChange(PanelState *s, const Change &c);

// What the four controls show: the section, with the kept zeros in place of
// the fixed ones, its frequencies the line's.
Section shownSection(const PanelState &s);
// A control's value as it shows it: a frequency in Hz at the panel's rate.
double controlValue(const PanelState &s, int control);
int isFrequencyControl(int control);

// Whether `next` belongs to the step `previous` began: the same drag, or one
// more arrow key on the same control.
int foldsInto(const Change &previous, const Change &next);

// ---- the panel's one state -------------------------------------------------

// What a listener hears after each change that changed something.
struct StateNews {
    const PanelState *now;
    const PanelState *before;
    const Change *change;
    int changed;  // the CHANGED_ bits
};
typedef void (*StateListener)(const StateNews &news);

// Once, before anything listens: from a line, or a whole state (a file's).
void panelStateInit(Section start, double fs = kSampleRate);
void panelStateInitWith(const PanelState &start);
const PanelState &panelState(void);
// Heard in the order registered, as many as register.
void panelStateListen(StateListener listener);
// Heard instead when a change changed nothing, or was refused (news.changed
// 0 or CHANGE_REFUSED, now and before the same): a control that shows
// something else, a field's typed text or a dragged knob, shows the state
// again, and its word the unit.
void panelStateListenUnchanged(StateListener listener);
// applyChange on the panel's state, then every listener if anything
// changed, else every listener of no change.
int panelChange(const Change &c);

// Which press of a mouse button this is: one drag, one number. The window
// counts each press as it comes, before any widget hears of it.
void countPress(void);
long pressCount(void);

// The window is going: a field that loses its focus to it sends nothing.
void panelStateClosing(void);
int panelClosing(void);

// A sentence for the person, red when bad: a row's refusal or news said in
// the one place the window shows it, which registers here.
typedef void (*PanelTeller)(const char *text, int bad);
void panelTellTo(PanelTeller teller);
void panelTell(const char *text, int bad);

#endif
