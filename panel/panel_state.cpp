#include "panel_state.h"

#include "rate.h"
#include "scales.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

// ---- state ------------------------------------------------------------------
// The panel's one state and who hears of its changes; FLTK thread only.

static PanelState current;                           // what the panel shows and last sent
static std::vector<StateListener> listeners;  // in the order registered
static std::vector<StateListener> unchangedListeners;
static long presses;                          // of a mouse button, so far
static int closing;                           // the window is going
static PanelTeller teller;                    // the message line

static Change blankChange(ChangeKind kind)
{
    Change c;
    memset(&c, 0, sizeof c);
    c.kind = kind;
    c.step = STEP_OWN;
    return c;
}

Change valueChange(int control, double value, ChangeStep step, long gesture)
{
    Change c = blankChange(CHANGE_VALUE);
    c.control = control;
    c.value = value;
    c.step = step;
    c.gesture = gesture;
    return c;
}

Change pairChange(int pole, double hz, double radius, ChangeStep step, long gesture)
{
    Change c = blankChange(CHANGE_PAIR);
    c.pole = pole;
    c.hz = hz;
    c.radius = radius;
    c.step = step;
    c.gesture = gesture;
    // A nudge folds by control: the pair's frequency control stands for it.
    c.control = pole ? CONTROL_POLE_HZ : CONTROL_ZERO_HZ;
    return c;
}

Change fixedZerosChange(int on)
{
    Change c = blankChange(CHANGE_FIXED_ZEROS);
    c.on = on;
    return c;
}

Change designChange(Section section, double gainDb, const char *kind)
{
    Change c = blankChange(CHANGE_DESIGN);
    c.section = section;
    c.gainDb = gainDb;
    if (kind)
        snprintf(c.designKind, sizeof c.designKind, "%s", kind);
    return c;
}

Change designChangeOf(const Design &d, const DesignRequest &request)
{
    Change c = designChange(d.line, 20 * log10(fabs(d.gain)), designTypeName(request.type));
    c.designed = 1;
    c.design = request;
    return c;
}

Change rateChange(const PanelState &at)
{
    Change c = blankChange(CHANGE_RATE);
    c.restore = at;
    return c;
}

Change gainChange(double gainDb)
{
    Change c = blankChange(CHANGE_GAIN);
    c.gainDb = gainDb;
    return c;
}

Change restoreChange(PanelState state)
{
    Change c = blankChange(CHANGE_RESTORE);
    c.restore = state;
    return c;
}

Change chainChange(const ChainPick &pick)
{
    Change c = blankChange(CHANGE_CHAIN);
    c.pick = pick;
    return c;
}

Change openChange(PanelState state)
{
    Change c = blankChange(CHANGE_OPEN);
    c.restore = state;
    return c;
}

Change keepBChange(void)
{
    return blankChange(CHANGE_KEEP_B);
}

Change swapChange(void)
{
    return blankChange(CHANGE_SWAP_AB);
}

static void emptyChain(PanelChain *c)
{
    memset(c, 0, sizeof *c);
    for (SectionTag &t : c->tags)
        t = handTag();
}

PanelState initialPanelState(Section start, double fs)
{
    PanelState s;
    memset(&s, 0, sizeof s);
    s.section = start;
    s.keptZeros = sectionHasFixedZeros(start) ? kStartSection : start;
    s.lineShown = 1;
    emptyChain(&s.a);
    s.a.cascade = cascadeOfLine(start, 1);
    s.a.tags[0].hasLine = 1;
    s.a.tags[0].line = start;
    emptyChain(&s.b);
    s.a.cascade.fs = s.b.cascade.fs = fs;
    return s;
}

ChainPick chainPickOf(const PanelState &s)
{
    ChainPick p;
    p.chain = s.a;
    p.selected = s.selected;
    return p;
}

static int sameCoefficients(const CascadeSection &x, const CascadeSection &y)
{
    return memcmp(&x, &y, sizeof x) == 0;
}

// The line the selected section is: the one it was made as, while its
// coefficients are still that line's, else the one its roots give.
static int selectedLine(const PanelChain &c, int i, Section *line, double *b0)
{
    const CascadeSection &k = c.cascade.sections[i];
    const SectionTag &t = c.tags[i];
    if (t.hasLine && sameCoefficients(k, sectionOfLine(t.line, k.b[0]))) {
        *line = t.line;
        *b0 = k.b[0];
        return 1;
    }
    char why[160];
    return lineOfSection(k, line, b0, why, sizeof why) && sectionInRange(*line);
}

PanelState stateOfChain(const PanelState &s, const ChainPick &pick)
{
    PanelState next = s;
    next.a = pick.chain;
    next.selected = pick.selected < 0 ? 0 : pick.selected >= pick.chain.cascade.count ? pick.chain.cascade.count - 1
                                                                                        : pick.selected;
    Section line;
    double b0;
    next.lineShown = selectedLine(next.a, next.selected, &line, &b0) && b0 != 0;
    if (next.lineShown) {
        if (!sectionHasFixedZeros(line))
            next.keptZeros = line;
        else if (!sectionHasFixedZeros(s.section))
            next.keptZeros = s.section;
        next.section = line;
        next.gainDb = 20 * log10(fabs(b0));
    }
    return next;
}

// After a change to the line or the gain: the selected section follows
// them, with the sign of b0 it had.
static void selectedFollows(PanelState *s, const char *kind)
{
    CascadeSection &k = s->a.cascade.sections[s->selected];
    double b0 = copysign(pow(10, s->gainDb / 20), k.b[0]);
    k = sectionOfLine(s->section, b0);
    SectionTag &t = s->a.tags[s->selected];
    t.hasLine = 1;
    t.line = s->section;
    if (kind && kind[0])
        snprintf(t.kind, sizeof t.kind, "%s", kind);
}

Section shownSection(const PanelState &s)
{
    Section shown = s.section;
    if (sectionHasFixedZeros(s.section)) {
        shown.zeroHz = s.keptZeros.zeroHz;
        shown.zeroRadius = s.keptZeros.zeroRadius;
    }
    return shown;
}

static float *controlField(Section *s, int control)
{
    switch (control) {
    case CONTROL_POLE_HZ:
        return &s->poleHz;
    case CONTROL_POLE_RADIUS:
        return &s->poleRadius;
    case CONTROL_ZERO_HZ:
        return &s->zeroHz;
    default:
        return &s->zeroRadius;
    }
}

double controlValue(const PanelState &s, int control)
{
    Section shown = shownSection(s);
    double v = *controlField(&shown, control);
    return isFrequencyControl(control) ? hzAtRate(v, panelRate(s)) : v;
}

int isFrequencyControl(int control)
{
    return control == CONTROL_POLE_HZ || control == CONTROL_ZERO_HZ;
}

static int sameSection(Section a, Section b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// One or two controls set: on the section, or on the kept zeros while the
// fixed zeros stand in for them.
static PanelState withValues(PanelState s, const int *controls, const double *values, int n)
{
    int fixed = sectionHasFixedZeros(s.section);
    for (int i = 0; i < n; i++) {
        int zero = controls[i] == CONTROL_ZERO_HZ || controls[i] == CONTROL_ZERO_RADIUS;
        *controlField(fixed && zero ? &s.keptZeros : &s.section, controls[i]) = (float)values[i];
    }
    s.designed = 0;
    return s;
}

static PanelState lineChanged(const PanelState &s, const Change &c);

static PanelState afterChange(const PanelState &s, const Change &c)
{
    PanelState next = s;
    switch (c.kind) {
    case CHANGE_VALUE:
    case CHANGE_PAIR:
    case CHANGE_FIXED_ZEROS:
    case CHANGE_DESIGN:
    case CHANGE_GAIN:
        next = lineChanged(s, c);
        // A design takes the place of whatever the section was.
        if (c.kind == CHANGE_DESIGN)
            next.lineShown = 1;
        if (memcmp(&next.section, &s.section, sizeof next.section) || next.gainDb != s.gainDb || c.kind == CHANGE_DESIGN)
            selectedFollows(&next, c.kind == CHANGE_DESIGN ? c.designKind : nullptr);
        return next;
    case CHANGE_RESTORE:
    case CHANGE_OPEN:
    case CHANGE_RATE:
        return c.restore;
    case CHANGE_CHAIN:
        next = stateOfChain(s, c.pick);
        next.designed = 0;
        return next;
    case CHANGE_KEEP_B:
        next.b = s.a;
        next.hasB = 1;
        return next;
    case CHANGE_SWAP_AB: {
        if (!s.hasB)
            return s;
        ChainPick p = {s.b, s.selected};
        next = stateOfChain(s, p);
        next.b = s.a;
        next.designed = 0;
        return next;
    }
    }
    return s;
}

// The line and the gain after one of the changes the controls make.
static PanelState lineChanged(const PanelState &s, const Change &c)
{
    PanelState next = s;
    switch (c.kind) {
    case CHANGE_VALUE: {
        // Typed and dragged at the panel's rate; the line holds the angle.
        double v = isFrequencyControl(c.control) ? lineHz(c.value, panelRate(s)) : c.value;
        return withValues(s, &c.control, &v, 1);
    }
    case CHANGE_PAIR: {
        int controls[2] = {c.pole ? CONTROL_POLE_HZ : CONTROL_ZERO_HZ, c.pole ? CONTROL_POLE_RADIUS : CONTROL_ZERO_RADIUS};
        double values[2] = {c.hz, c.radius};
        return withValues(s, controls, values, 2);
    }
    case CHANGE_FIXED_ZEROS:
        if (c.on == sectionHasFixedZeros(s.section))
            return s;
        if (c.on) {
            next.keptZeros = s.section;
            next.section.zeroHz = -1;
            next.section.zeroRadius = -1;
        } else {
            next.section.zeroHz = s.keptZeros.zeroHz;
            next.section.zeroRadius = s.keptZeros.zeroRadius;
        }
        next.designed = 0;
        return next;
    case CHANGE_DESIGN:
        // Fixed zeros from a design keep the zeros the controls had; any
        // other zeros are the controls' from now on.
        if (!sectionHasFixedZeros(c.section))
            next.keptZeros = c.section;
        else if (!sectionHasFixedZeros(s.section))
            next.keptZeros = s.section;
        next.section = c.section;
        next.gainDb = c.gainDb;
        next.designed = c.designed;
        next.design = c.design;
        next.designGainDb = c.gainDb;
        return next;
    case CHANGE_GAIN:
        next.gainDb = c.gainDb;
        return next;
    default:
        return s;
    }
}

static int changesTheLine(ChangeKind k)
{
    return k == CHANGE_VALUE || k == CHANGE_PAIR || k == CHANGE_FIXED_ZEROS || k == CHANGE_DESIGN || k == CHANGE_GAIN;
}

// A pair kept in the s-plane from rate `from` to rate `to`: z = e^(sT).
static int pairAtRate(float *hz, float *radius, double from, double to, const char *what, char *why, size_t size)
{
    double k = from / to;
    double at = hzAtRate(*hz, from);
    if (at > to / 2) {
        snprintf(why, size, "the %s at %g Hz lies above %g Hz, half of %g Hz", what, at, to / 2, to);
        return 0;
    }
    *hz = (float)lineHz(at, to);
    if (*radius > 0)
        *radius = (float)pow(*radius, k);
    return 1;
}

// A root moved so that it keeps its place in the s-plane, z = e^(sT); one
// on the real axis stays on its side of the origin.
static std::complex<double> rootAtRate(std::complex<double> z, double k)
{
    if (z.imag() == 0)
        return z.real() == 0 ? z : std::complex<double>(copysign(pow(fabs(z.real()), k), z.real()), 0);
    return std::polar(pow(std::abs(z), k), std::arg(z) * k);
}

// A section not the selected one at the new rate, its roots kept in the
// s-plane and its b0 as it was.
static CascadeSection sectionAtRate(const CascadeSection &k, double ratio)
{
    CascadeSectionRoots r = cascadeSectionRoots(k);
    CascadeSection out = k;
    std::complex<double> p1 = rootAtRate({r.poles[0].re, r.poles[0].im}, ratio);
    std::complex<double> p2 = rootAtRate({r.poles[1].re, r.poles[1].im}, ratio);
    out.a[1] = -(p1 + p2).real();
    out.a[2] = (p1 * p2).real();
    if (r.nZeros == 2 && k.b[0] != 0) {
        std::complex<double> z1 = rootAtRate({r.zeros[0].re, r.zeros[0].im}, ratio);
        std::complex<double> z2 = rootAtRate({r.zeros[1].re, r.zeros[1].im}, ratio);
        out.b[1] = -k.b[0] * (z1 + z2).real();
        out.b[2] = k.b[0] * (z1 * z2).real();
    }
    return out;
}

static void chainAtRate(PanelChain *c, double from, double to, int skip)
{
    for (int i = 0; i < c->cascade.count; i++)
        if (i != skip) {
            c->cascade.sections[i] = sectionAtRate(c->cascade.sections[i], from / to);
            c->tags[i].hasLine = 0;
        }
    c->cascade.fs = to;
}

int stateAtRate(const PanelState &s, double fs, PanelState *out, char *why, size_t size)
{
    PanelState next = s;
    double from = panelRate(s);
    chainAtRate(&next.a, from, fs, s.lineShown ? s.selected : -1);
    chainAtRate(&next.b, from, fs, -1);
    if (!s.lineShown) {
        *out = next;
        return 1;
    }
    if (s.designed) {
        DesignRequest r = s.design;
        r.fs = fs;
        Design d = makeDesign(r);
        if (!d.ok) {
            snprintf(why, size, "%s at %g Hz: %s", designTypeName(r.type), fs, d.reason);
            return 0;
        }
        double designDb = 20 * log10(fabs(d.gain));
        if (!sectionHasFixedZeros(d.line))
            next.keptZeros = d.line;
        next.section = d.line;
        next.design = r;
        // A gain moved by hand after the design stays moved by as much.
        next.gainDb = designDb + (s.gainDb - s.designGainDb);
        next.designGainDb = designDb;
    } else {
        if (!pairAtRate(&next.section.poleHz, &next.section.poleRadius, from, fs, "pole pair", why, size))
            return 0;
        if (!sectionHasFixedZeros(s.section) &&
            !pairAtRate(&next.section.zeroHz, &next.section.zeroRadius, from, fs, "zero pair", why, size))
            return 0;
        // The zeros kept for the controls follow as far as they can.
        char ignored[8];
        if (sectionHasFixedZeros(s.section) &&
            !pairAtRate(&next.keptZeros.zeroHz, &next.keptZeros.zeroRadius, from, fs, "", ignored, sizeof ignored))
            next.keptZeros.zeroHz = 22050;
        if (!sectionHasFixedZeros(s.section))
            next.keptZeros = next.section;
    }
    selectedFollows(&next, nullptr);
    *out = next;
    return 1;
}

int applyChange(PanelState *s, const Change &c)
{
    // A section the viewer cannot show is not tuned through its last line.
    if (changesTheLine(c.kind) && c.kind != CHANGE_DESIGN && !s->lineShown)
        return CHANGE_REFUSED;
    PanelState next = afterChange(*s, c);
    Section kept = next.keptZeros;
    kept.poleHz = kept.poleRadius = 0;
    if (!sectionInRange(next.section) || !sectionInRange(kept) || !(fabs(next.gainDb) <= kGainLimitDb))
        return CHANGE_REFUSED;
    int changed = 0;
    if (!sameSection(next.section, s->section))
        changed |= CHANGED_SECTION;
    if (!sameSection(shownSection(next), shownSection(*s)) ||
        sectionHasFixedZeros(next.section) != sectionHasFixedZeros(s->section))
        changed |= CHANGED_CONTROLS;
    if (next.gainDb != s->gainDb)
        changed |= CHANGED_GAIN;
    // The selected section following its line is news of the line alone;
    // the list hears of a kind a design gave.
    if (changesTheLine(c.kind) ? strcmp(next.a.tags[next.selected].kind, s->a.tags[s->selected].kind) != 0
                               : next.selected != s->selected || next.lineShown != s->lineShown ||
                                     memcmp(&next.a, &s->a, sizeof next.a) != 0)
        changed |= CHANGED_CHAIN;
    if (next.hasB != s->hasB || memcmp(&next.b, &s->b, sizeof next.b))
        changed |= CHANGED_B;
    if (panelRate(next) != panelRate(*s))
        changed |= CHANGED_RATE | CHANGED_CONTROLS;
    // The kept zeros may move with nothing on show changing (a design's).
    *s = next;
    return changed;
}

int foldsInto(const Change &previous, const Change &next)
{
    if (next.step == STEP_DRAG)
        return previous.step == STEP_DRAG && previous.gesture == next.gesture;
    if (next.step == STEP_NUDGE)
        return previous.step == STEP_NUDGE && previous.control == next.control && previous.kind == next.kind;
    return 0;
}

// ---- the controls' ranges -------------------------------------------------

static int freqInRange(float hz)
{
    return hz >= 0 && hz <= kNyquistHz;
}

static int radiusInRange(float r)
{
    return r >= 0 && r <= (float)kRadiusTypedMax;
}

int sectionInRange(Section s)
{
    return sectionRangeProblem(s, nullptr, 0) == 0;
}

void controlRange(int frequency, char *buf, int size, double fs)
{
    if (frequency)
        snprintf(buf, size, "0 to %g Hz", fs / 2);
    else
        snprintf(buf, size, "0 to %.0f", kRadiusTypedMax);
}

int sectionRangeProblem(Section s, char *buf, int size)
{
    const struct {
        const char *name;
        float value;
        int frequency;
    } values[] = {{"pole frequency", s.poleHz, 1},
                  {"pole radius", s.poleRadius, 0},
                  {"zero frequency", s.zeroHz, 1},
                  {"zero radius", s.zeroRadius, 0}};
    int n = sectionHasFixedZeros(s) ? 2 : 4;
    for (int i = 0; i < n; i++) {
        if (values[i].frequency ? freqInRange(values[i].value) : radiusInRange(values[i].value))
            continue;
        if (buf) {
            char range[32];
            controlRange(values[i].frequency, range, sizeof range);
            // A number past a float reads as infinity: say so, not "inf".
            if (std::isnan(values[i].value))
                snprintf(buf, size, "the %s is not a number", values[i].name);
            else if (std::isinf(values[i].value))
                snprintf(buf, size, "the %s is beyond a float's range (about 3.4e38), let alone %s", values[i].name,
                         range);
            else
                snprintf(buf, size, "the %s %.9g lies outside %s", values[i].name, values[i].value, range);
        }
        return 1;
    }
    return 0;
}

// ---- the panel's one state -------------------------------------------------

void panelStateInit(Section start, double fs)
{
    current = initialPanelState(start, fs);
}

void panelStateInitWith(const PanelState &start)
{
    current = start;
}

const PanelState &panelState(void)
{
    return current;
}

void panelStateListen(StateListener listener)
{
    listeners.push_back(listener);
}

void panelStateListenUnchanged(StateListener listener)
{
    unchangedListeners.push_back(listener);
}

int panelChange(const Change &c)
{
    PanelState before = current;
    int changed = applyChange(&current, c);
    StateNews news = {&current, &before, &c, changed};
    for (StateListener listener : changed & ~CHANGE_REFUSED ? listeners : unchangedListeners)
        listener(news);
    return changed;
}

void countPress(void)
{
    presses++;
}

long pressCount(void)
{
    return presses;
}

void panelStateClosing(void)
{
    closing = 1;
}

int panelClosing(void)
{
    return closing;
}

void panelTellTo(PanelTeller t)
{
    teller = t;
}

void panelTell(const char *text, int bad)
{
    if (teller)
        teller(text, bad);
}
