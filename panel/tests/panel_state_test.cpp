// The panel state without a window: what each change does to the section
// and the kept zeros, what it reports, which changes fold into one step,
// and who hears of them.
#include "design.h"
#include "panel_state.h"

#include "filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool same(Section a, Section b)
{
    return a.poleHz == b.poleHz && a.poleRadius == b.poleRadius && a.zeroHz == b.zeroHz &&
           a.zeroRadius == b.zeroRadius;
}

std::string show(Section s)
{
    char text[128];
    snprintf(text, sizeof text, "%g %g %g %g", s.poleHz, s.poleRadius, s.zeroHz, s.zeroRadius);
    return text;
}

TEST(PanelState, StartsFromTheLineAndKeepsZerosForTheFixedOnes)
{
    PanelState s = initialPanelState({700, 0.9f, 4500, 0.5f});
    EXPECT_TRUE(same({700, 0.9f, 4500, 0.5f}, s.section));
    EXPECT_TRUE(same(s.section, shownSection(s)));
    EXPECT_EQ(0, s.gainDb);

    // Started on the fixed zeros: the zero controls show the usual start's.
    s = initialPanelState({700, 0.9f, -1, -1});
    EXPECT_TRUE(same({700, 0.9f, -1, -1}, s.section));
    Section shown = shownSection(s);
    EXPECT_EQ(kStartSection.zeroHz, shown.zeroHz);
    EXPECT_EQ(kStartSection.zeroRadius, shown.zeroRadius);
    EXPECT_EQ(kStartSection.zeroHz, controlValue(s, CONTROL_ZERO_HZ));
    EXPECT_EQ(700, controlValue(s, CONTROL_POLE_HZ));
}

struct ChangeCase {
    const char *what;
    Section before;
    Change change;
    Section after;     // the section
    Section shown;     // what the controls show
    int changed;
};

TEST(PanelState, EachChangeAndWhatItReports)
{
    const Section a = {1000, 0.98f, 6000, 1};
    const Section fixedA = {1000, 0.98f, -1, -1};
    const Section design = {709.5f, 0.93f, 22050, 1};
    const Section fixedDesign = {2000, 0.9f, -1, -1};
    const ChangeCase cases[] = {
        {"a value", a, valueChange(CONTROL_POLE_RADIUS, 0.5f, STEP_OWN), {1000, 0.5f, 6000, 1}, {1000, 0.5f, 6000, 1},
         CHANGED_SECTION | CHANGED_CONTROLS},
        {"the same value", a, valueChange(CONTROL_POLE_HZ, 1000, STEP_OWN), a, a, 0},
        {"a zero value under the fixed zeros goes to the kept zeros", fixedA, valueChange(CONTROL_ZERO_HZ, 300, STEP_OWN),
         fixedA, {1000, 0.98f, 300, 1}, CHANGED_CONTROLS},
        {"a pole pair", a, pairChange(1, 440, 0.999, STEP_DRAG, 3), {440, 0.999f, 6000, 1}, {440, 0.999f, 6000, 1},
         CHANGED_SECTION | CHANGED_CONTROLS},
        {"a zero pair", a, pairChange(0, 100, 0.5, STEP_OWN), {1000, 0.98f, 100, 0.5f}, {1000, 0.98f, 100, 0.5f},
         CHANGED_SECTION | CHANGED_CONTROLS},
        {"the fixed zeros on", a, fixedZerosChange(1), fixedA, a, CHANGED_SECTION | CHANGED_CONTROLS},
        {"the fixed zeros on again", fixedA, fixedZerosChange(1), fixedA, shownSection(initialPanelState(fixedA)),
         0},
        {"the fixed zeros off", a, fixedZerosChange(0), a, a, 0},
        {"a design", a, designChange(design, -6), design, design, CHANGED_SECTION | CHANGED_CONTROLS | CHANGED_GAIN},
        {"a design with the fixed zeros keeps the controls' zeros", a, designChange(fixedDesign, 0), fixedDesign,
         {2000, 0.9f, 6000, 1}, CHANGED_SECTION | CHANGED_CONTROLS},
        {"the gain alone", a, gainChange(3), a, a, CHANGED_GAIN},
        {"a value past the range", a, valueChange(CONTROL_POLE_RADIUS, 1.5e6, STEP_OWN), a, a, CHANGE_REFUSED},
        {"a frequency past Nyquist", a, pairChange(1, 30000, 0.9, STEP_OWN), a, a, CHANGE_REFUSED},
        {"a design past the range", a, designChange({1000, 2e6f, 0, 0}, 0), a, a, CHANGE_REFUSED},
        {"a kept zero past the range", fixedA, valueChange(CONTROL_ZERO_RADIUS, -0.5, STEP_OWN), fixedA,
         shownSection(initialPanelState(fixedA)), CHANGE_REFUSED},
    };
    for (const ChangeCase &c : cases) {
        PanelState s = initialPanelState(c.before);
        int changed = applyChange(&s, c.change);
        EXPECT_EQ(c.changed, changed) << c.what;
        EXPECT_TRUE(same(c.after, s.section)) << c.what << ": " << show(s.section);
        EXPECT_TRUE(same(c.shown, shownSection(s))) << c.what << ": " << show(shownSection(s));
    }
}

// The gain a design leaves out is kept by every change of the poles or the
// zeros: a z-plane drag, an arrow's nudge, a slider, a typed value, the
// fixed zeros; none of them reports it changed. Only a design or the gain
// itself sets it.
TEST(PanelState, APairOrAControlKeepsTheDesignsGain)
{
    const Change keeps[] = {
        pairChange(1, 1500, 0.95, STEP_DRAG, 7),   pairChange(0, 3000, 0.5, STEP_DRAG, 8),
        pairChange(1, 1010, 0.99, STEP_NUDGE),     valueChange(CONTROL_POLE_HZ, 2000, STEP_DRAG, 9),
        valueChange(CONTROL_ZERO_RADIUS, 0.7, STEP_OWN), fixedZerosChange(1),
    };
    for (const Change &c : keeps) {
        PanelState s = initialPanelState({1000, 0.98f, 6000, 1});
        ASSERT_EQ(CHANGED_SECTION | CHANGED_CONTROLS | CHANGED_GAIN,
                  applyChange(&s, designChange({700, 0.99f, 0, 0}, -31.7)));
        int changed = applyChange(&s, c);
        EXPECT_TRUE(changed & CHANGED_SECTION) << c.kind;
        EXPECT_FALSE(changed & CHANGED_GAIN) << c.kind;
        EXPECT_EQ(-31.7, s.gainDb) << c.kind;
    }
}

TEST(PanelState, FixedZerosOnAndOffBringBackTheZerosAfterAnyChangeBetween)
{
    PanelState s = initialPanelState({1000, 0.98f, 6000, 1});
    applyChange(&s, fixedZerosChange(1));
    applyChange(&s, valueChange(CONTROL_POLE_HZ, 2000, STEP_OWN));
    applyChange(&s, designChange({3000, 0.5f, -1, -1}, 4));
    EXPECT_EQ(CHANGED_SECTION | CHANGED_CONTROLS, applyChange(&s, fixedZerosChange(0)));
    EXPECT_TRUE(same({3000, 0.5f, 6000, 1}, s.section)) << show(s.section);
    // A design's own zeros are the controls' from then on.
    applyChange(&s, designChange({3000, 0.5f, 800, 0.7f}, 4));
    applyChange(&s, fixedZerosChange(1));
    applyChange(&s, fixedZerosChange(0));
    EXPECT_TRUE(same({3000, 0.5f, 800, 0.7f}, s.section)) << show(s.section);
    // The gain stays through changes of the poles and zeros.
    EXPECT_EQ(4, s.gainDb);

    // A design with the fixed zeros keeps the zeros the controls had just moved to.
    applyChange(&s, valueChange(CONTROL_ZERO_HZ, 300, STEP_DRAG, 4));
    applyChange(&s, designChange({2000, 0.9f, -1, -1}, 0));
    applyChange(&s, fixedZerosChange(0));
    EXPECT_TRUE(same({2000, 0.9f, 300, 0.7f}, s.section)) << show(s.section);
}

TEST(PanelState, RestoreBringsBackASnapshotWhole)
{
    PanelState s = initialPanelState({1000, 0.98f, 6000, 1});
    applyChange(&s, designChange({500, 0.9f, 22050, 1}, -12));
    PanelState snapshot = s;
    applyChange(&s, fixedZerosChange(1));
    applyChange(&s, valueChange(CONTROL_POLE_HZ, 50, STEP_DRAG, 1));
    int changed = applyChange(&s, restoreChange(snapshot));
    EXPECT_EQ(CHANGED_SECTION | CHANGED_CONTROLS | CHANGED_CHAIN, changed);
    EXPECT_EQ(0, memcmp(&snapshot, &s, sizeof s));
    EXPECT_EQ(0, applyChange(&s, restoreChange(snapshot)));
}

TEST(PanelState, DragsFoldByPressAndNudgesByControl)
{
    struct {
        const char *what;
        Change previous, next;
        int folds;
    } cases[] = {
        {"one drag", valueChange(CONTROL_POLE_HZ, 1, STEP_DRAG, 7), valueChange(CONTROL_POLE_HZ, 2, STEP_DRAG, 7), 1},
        {"the next press", valueChange(CONTROL_POLE_HZ, 1, STEP_DRAG, 7), valueChange(CONTROL_POLE_HZ, 2, STEP_DRAG, 8), 0},
        {"one z-plane drag", pairChange(1, 1, 1, STEP_DRAG, 2), pairChange(1, 2, 1, STEP_DRAG, 2), 1},
        {"nudges of one control", valueChange(CONTROL_ZERO_HZ, 1, STEP_NUDGE), valueChange(CONTROL_ZERO_HZ, 2, STEP_NUDGE), 1},
        {"nudges of two controls", valueChange(CONTROL_ZERO_HZ, 1, STEP_NUDGE), valueChange(CONTROL_POLE_HZ, 2, STEP_NUDGE), 0},
        {"a nudge after a drag", valueChange(CONTROL_POLE_HZ, 1, STEP_DRAG, 1), valueChange(CONTROL_POLE_HZ, 2, STEP_NUDGE), 0},
        {"a typed value", valueChange(CONTROL_POLE_HZ, 1, STEP_OWN), valueChange(CONTROL_POLE_HZ, 2, STEP_OWN), 0},
        {"a design", designChange(kStartSection, 0), designChange(kStartSection, 1), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.folds, foldsInto(c.previous, c.next)) << c.what;
}

std::vector<StateNews> heard;
std::vector<PanelState> heardBefore, heardNow;

void listener(const StateNews &news)
{
    heard.push_back(news);
    heardBefore.push_back(*news.before);
    heardNow.push_back(*news.now);
}

std::vector<int> heardUnchanged;

void unchangedListener(const StateNews &news)
{
    EXPECT_EQ(0, memcmp(news.before, news.now, sizeof *news.now));
    heardUnchanged.push_back(news.changed);
}

TEST(PanelState, ListenersHearEachChangeThatChangedSomething)
{
    panelStateInit({1000, 0.98f, 6000, 1});
    panelStateListen(listener);
    panelStateListenUnchanged(unchangedListener);
    EXPECT_EQ(CHANGED_SECTION | CHANGED_CONTROLS, panelChange(valueChange(CONTROL_POLE_HZ, 2000, STEP_OWN)));
    EXPECT_EQ(0, panelChange(valueChange(CONTROL_POLE_HZ, 2000, STEP_OWN)));
    EXPECT_EQ(CHANGE_REFUSED, panelChange(valueChange(CONTROL_POLE_HZ, -1, STEP_OWN)));
    EXPECT_EQ(CHANGED_GAIN, panelChange(gainChange(6)));
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ(CHANGED_SECTION | CHANGED_CONTROLS, heard[0].changed);
    EXPECT_EQ(1000, heardBefore[0].section.poleHz);
    EXPECT_EQ(2000, heardNow[0].section.poleHz);
    EXPECT_EQ(CHANGED_GAIN, heard[1].changed);
    EXPECT_EQ(6, heardNow[1].gainDb);
    EXPECT_EQ(2000, panelState().section.poleHz);
    EXPECT_EQ(6, panelState().gainDb);
    // The no-change and the refusal, to the others alone.
    EXPECT_EQ((std::vector<int>{0, CHANGE_REFUSED}), heardUnchanged);
}

const char *told;
int toldBad;

void teller(const char *text, int bad)
{
    told = text;
    toldBad = bad;
}

TEST(PanelState, TellsThroughTheOneTellerAndCountsPresses)
{
    panelTell("before any teller", 1);  // nobody to hear it, and no crash
    panelTellTo(teller);
    panelTell("said", 1);
    EXPECT_STREQ("said", told);
    EXPECT_EQ(1, toldBad);
    long first = pressCount();
    countPress();
    countPress();
    EXPECT_EQ(first + 2, pressCount());
    EXPECT_EQ(0, panelClosing());
    panelStateClosing();
    EXPECT_EQ(1, panelClosing());
}

// The ends of the controls, as the floats a line carries.
TEST(ControlRanges, HoldTheControlsEnds)
{
    const struct {
        Section s;
        int inRange;
    } cases[] = {
        {{0, 0, 0, 0}, 1},
        {{22050, 1.1f, 22050, 1.1f}, 1},
        {{1000, 1.1f, -1, -1}, 1},
        {{1000, 1.1001f, 6000, 1}, 1},
        {{1000, 1e6f, 6000, 1e6f}, 1},
        {{1000, 1.0001e6f, 6000, 1}, 0},
        {{1000, 0.9f, 6000, 1.0001e6f}, 0},
        {{22050.01f, 0.9f, 6000, 1}, 0},
        {{1000, -0.001f, 6000, 1}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.inRange, sectionInRange(c.s)) << c.s.poleHz << " " << c.s.poleRadius << " " << c.s.zeroHz << " "
                                                  << c.s.zeroRadius;
}

// Whatever polezo-design makes, the panel takes: every type over a grid of
// frequencies and widths, the all-pass near its narrowest among them.
TEST(ControlRanges, HoldEveryDesignLine)
{
    int made = 0;
    for (int t = 0; t < DESIGN_TYPE_COUNT; t++)
        for (double f0 : {1.0, 20.0, 440.0, 1000.0, 5000.0, 11025.0, 15000.0, 21000.0, 22049.0})
            for (double q : {0.5000001, 0.501, 0.55, 0.7071, 1.0, 5.0, 100.0, 1e4})
                for (double gain : {-24.0, 6.0, 24.0}) {
                    DesignRequest r = defaultDesignRequest((DesignType)t, f0);
                    r.widthValue = q;
                    r.gainDb = gain;
                    Design d = makeDesign(r);
                    if (!d.ok)
                        continue;
                    made++;
                    char problem[128] = "";
                    EXPECT_FALSE(sectionRangeProblem(d.line, problem, sizeof problem))
                        << designTypeName((DesignType)t) << " " << f0 << " Q " << q << ": " << problem;
                }
    EXPECT_GT(made, 100);
}

// ---- the rate ---------------------------------------------------------------

// The controls show and take Hz at the panel's rate; the line holds the
// viewer's angle, f * 44100 / fs.
TEST(PanelRate, ControlsAreInHzAtTheRateAndTheLineIsTheAngle)
{
    PanelState s = initialPanelState({1000, 0.9f, 6000, 1}, 48000);
    EXPECT_NEAR(1000 * 48000 / 44100.0, controlValue(s, CONTROL_POLE_HZ), 1e-3);
    EXPECT_EQ(0.9f, (float)controlValue(s, CONTROL_POLE_RADIUS));
    ASSERT_EQ(CHANGED_SECTION | CHANGED_CONTROLS, applyChange(&s, valueChange(CONTROL_POLE_HZ, 2400, STEP_OWN)));
    EXPECT_FLOAT_EQ(2400 * 44100 / 48000.0f, s.section.poleHz);
    EXPECT_NEAR(2400, controlValue(s, CONTROL_POLE_HZ), 1e-3);
    // Half the rate is the top of the range, at every rate.
    EXPECT_NE(CHANGE_REFUSED, applyChange(&s, valueChange(CONTROL_ZERO_HZ, 24000, STEP_OWN)));
    EXPECT_EQ(22050, s.section.zeroHz);
    EXPECT_EQ(CHANGE_REFUSED, applyChange(&s, valueChange(CONTROL_ZERO_HZ, 24001, STEP_OWN)));
    char range[32];
    controlRange(1, range, sizeof range, 48000);
    EXPECT_STREQ("0 to 24000 Hz", range);
}

// A design made at one rate is made again at another: a 1 kHz low-pass stays
// a 1 kHz low-pass, its line the cookbook's at the new rate, the gain moved
// by hand staying moved by as much.
TEST(PanelRate, ADesignIsMadeAgainAtTheNewRate)
{
    PanelState s = initialPanelState(kStartSection);
    DesignRequest r = defaultDesignRequest(DESIGN_LOWPASS, 1000);
    Design d = makeDesign(r);
    ASSERT_TRUE(d.ok);
    applyChange(&s, designChangeOf(d, r));
    applyChange(&s, gainChange(s.gainDb + 3));
    for (double fs : {48000.0, 96000.0, 8000.0, 44100.0}) {
        PanelState next;
        char why[200];
        ASSERT_TRUE(stateAtRate(s, fs, &next, why, sizeof why)) << why;
        DesignRequest at = r;
        at.fs = fs;
        Design want = makeDesign(at);
        EXPECT_TRUE(same(want.line, next.section)) << fs << ": " << show(next.section);
        EXPECT_NEAR(20 * log10(want.gain) + 3, next.gainDb, 1e-9) << fs;
        int bits = CHANGED_SECTION | CHANGED_CONTROLS | CHANGED_GAIN | CHANGED_RATE;
        EXPECT_EQ(bits, applyChange(&s, rateChange(next)) & bits) << fs;
        EXPECT_EQ(fs, s.a.cascade.fs);
        // The cascade's one section is the design, its gain in b0.
        EXPECT_NEAR(pow(10, next.gainDb / 20), s.a.cascade.sections[0].b[0], 1e-12);
        EXPECT_EQ(fs, panelRate(s));
        EXPECT_TRUE(s.designed);
    }
    // A hand's change ends the design: the section is kept in Hz from then on.
    applyChange(&s, valueChange(CONTROL_POLE_RADIUS, 0.5, STEP_OWN));
    EXPECT_FALSE(s.designed);
}

// A section by hand keeps each pair's place in the s-plane: the frequency in
// Hz, and the radius e^(-sigma T) to the power of the old rate over the new.
TEST(PanelRate, ASectionByHandKeepsItsPolesInHz)
{
    PanelState s = initialPanelState({1000, 0.98f, 6000, 0.5f}, 44100);
    PanelState next;
    char why[200];
    ASSERT_TRUE(stateAtRate(s, 96000, &next, why, sizeof why)) << why;
    EXPECT_NEAR(1000, controlValue(next, CONTROL_POLE_HZ), 1e-3);
    EXPECT_NEAR(6000, controlValue(next, CONTROL_ZERO_HZ), 1e-2);
    EXPECT_NEAR(pow(0.98, 44100 / 96000.0), next.section.poleRadius, 1e-6);
    EXPECT_NEAR(pow(0.5, 44100 / 96000.0), next.section.zeroRadius, 1e-6);
    // The same -3 dB bandwidth of the poles, in Hz, at both rates: -ln r * fs / pi.
    EXPECT_NEAR(-log(0.98) * 44100, -log((double)next.section.poleRadius) * 96000, 1e-2);
    // Down to 8000 Hz the zeros at 6000 Hz have no place: refused, saying so.
    EXPECT_FALSE(stateAtRate(s, 8000, &next, why, sizeof why));
    EXPECT_STREQ("the zero pair at 6000 Hz lies above 4000 Hz, half of 8000 Hz", why);
    // The fixed zeros stay the fixed zeros.
    PanelState fixed = initialPanelState({1000, 0.9f, -1, -1}, 44100);
    ASSERT_TRUE(stateAtRate(fixed, 8000, &next, why, sizeof why)) << why;
    EXPECT_TRUE(sectionHasFixedZeros(next.section));
}

// A rate change is one step: the restore of the state before it brings the
// rate back too, and says so.
TEST(PanelRate, UndoingARateChangeBringsTheRateBack)
{
    PanelState s = initialPanelState(kStartSection);
    PanelState before = s, next;
    char why[200];
    ASSERT_TRUE(stateAtRate(s, 48000, &next, why, sizeof why));
    applyChange(&s, rateChange(next));
    EXPECT_EQ(48000, panelRate(s));
    int changed = applyChange(&s, restoreChange(before));
    EXPECT_TRUE(changed & CHANGED_RATE);
    EXPECT_EQ(44100, panelRate(s));
    EXPECT_TRUE(same(before.section, s.section));
}

}  // namespace

namespace {

// A holds every section; the controls tune the selected one alone, with the
// gain it carries, and a section the viewer cannot show is not tuned.
TEST(PanelStateChain, TheControlsTuneTheSelectedSectionAlone)
{
    PanelState s = initialPanelState({1000, 0.98f, 6000, 1});
    ASSERT_EQ(1, s.a.cascade.count);
    EXPECT_EQ(44100, s.a.cascade.fs);
    ChainPick p = chainPickOf(s);
    ASSERT_TRUE(chainAdd(&p, sectionOfLine({300, 0.5f, -1, -1}, -0.5), "peak"));
    int changed = applyChange(&s, chainChange(p));
    EXPECT_EQ(CHANGED_SECTION | CHANGED_CONTROLS | CHANGED_GAIN | CHANGED_CHAIN, changed);
    EXPECT_EQ(1, s.selected);
    // The line its coefficients name, and its gain |b0| in dB.
    EXPECT_NEAR(300, s.section.poleHz, 1e-2);
    EXPECT_EQ(-1, s.section.zeroHz);
    EXPECT_NEAR(20 * log10(0.5), s.gainDb, 1e-12);

    CascadeSection first = s.a.cascade.sections[0];
    applyChange(&s, valueChange(CONTROL_POLE_RADIUS, 0.75, STEP_OWN));
    applyChange(&s, gainChange(6));
    EXPECT_EQ(0, memcmp(&first, &s.a.cascade.sections[0], sizeof first)) << "the other section untouched";
    CascadeSection want = sectionOfLine(s.section, -pow(10, 6 / 20.0));
    EXPECT_EQ(0, memcmp(&want, &s.a.cascade.sections[1], sizeof want)) << "b0 keeps its sign";
    EXPECT_STREQ("peak", s.a.tags[1].kind);
    applyChange(&s, designChange({2000, 0.9f, 0, 0}, 0, "notch"));
    EXPECT_STREQ("notch", s.a.tags[1].kind);

    // Back to the first: its own line, exactly as it was made.
    p = chainPickOf(s);
    chainSelect(&p, 0);
    applyChange(&s, chainChange(p));
    EXPECT_TRUE(same({1000, 0.98f, 6000, 1}, s.section)) << show(s.section);
    EXPECT_EQ(0, s.gainDb);

    // A first-order part: shown on the plot, not on the controls.
    p = chainPickOf(s);
    CascadeSection firstOrder = {{0.5, 0.5, 0}, {1, -0.5, 0}};
    chainAdd(&p, firstOrder, "butter");
    changed = applyChange(&s, chainChange(p));
    EXPECT_EQ(CHANGED_CHAIN, changed) << "the viewer keeps the last line";
    EXPECT_FALSE(s.lineShown);
    EXPECT_TRUE(same({1000, 0.98f, 6000, 1}, s.section));
    EXPECT_EQ(CHANGE_REFUSED, applyChange(&s, valueChange(CONTROL_POLE_HZ, 500, STEP_OWN)));
    EXPECT_EQ(CHANGE_REFUSED, applyChange(&s, gainChange(3)));
    EXPECT_EQ(0, memcmp(&firstOrder, &s.a.cascade.sections[1], sizeof firstOrder));
    // A design takes its place.
    applyChange(&s, designChange({500, 0.9f, 0, 0}, 0, "lowpass"));
    EXPECT_TRUE(s.lineShown);
    EXPECT_EQ(500, s.section.poleHz);
    EXPECT_STREQ("lowpass", s.a.tags[1].kind);
}

TEST(PanelStateChain, KeepAsBAndSwap)
{
    PanelState s = initialPanelState({1000, 0.98f, 6000, 1});
    EXPECT_EQ(0, applyChange(&s, swapChange())) << "no B to swap with";
    EXPECT_EQ(CHANGED_B, applyChange(&s, keepBChange()));
    EXPECT_TRUE(s.hasB);
    applyChange(&s, valueChange(CONTROL_POLE_HZ, 2000, STEP_OWN));
    PanelState before = s;
    int changed = applyChange(&s, swapChange());
    EXPECT_TRUE(changed & CHANGED_SECTION);
    EXPECT_TRUE(changed & CHANGED_B);
    EXPECT_EQ(1000, s.section.poleHz);
    EXPECT_EQ(2000, s.b.tags[0].line.poleHz);
    applyChange(&s, swapChange());
    EXPECT_EQ(0, memcmp(&before.a, &s.a, sizeof s.a));
    EXPECT_EQ(0, memcmp(&before.b, &s.b, sizeof s.b));
    EXPECT_TRUE(same(before.section, s.section));
}

}  // namespace
