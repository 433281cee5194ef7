// The Target menu, and the one TargetShown it and the panel state make,
// owned here; the widgets that show it read it.
#include "target_row.h"

#include "panel_layout.h"

#include <FL/Fl_Choice.H>

// ---- state ------------------------------------------------------------------

static Fl_Choice *arithMenu;                  // the choice is its
static TargetShown shown;                     // what the target makes of the panel state
static void (*redisplayTarget)(void);         // main's: the readouts, the z-plane, the plot

// ---- working it out -----------------------------------------------------------

// A's sections as Listen plays them, the bypassed left out; the selected
// one's place among them.
static void recompute(void)
{
    const PanelState &st = panelState();
    const Cascade &c = st.a.cascade;
    static Stage stages[kMaxStages];
    int n = 0, selected = -1;
    for (int i = 0; i < c.count && n < kMaxStages; i++) {
        if (st.a.tags[i].bypassed)
            continue;
        if (i == st.selected)
            selected = n;
        const CascadeSection &cs = c.sections[i];
        stages[n++] = {cs.b[0] / cs.a[0], cs.b[1] / cs.a[0], cs.b[2] / cs.a[0], cs.a[1] / cs.a[0], cs.a[2] / cs.a[0]};
    }
    if (n == 0)
        stages[n++] = {1, 0, 0, 0, 0};   // all bypassed: a wire
    targetForCascade(&shown, arithMenu->value(), stages, n, c.gain, selected, st.section, st.gainDb);
}

const TargetShown &targetShown(void)
{
    return shown;
}

void targetHearOf(const StateNews &news)
{
    if (news.changed & (CHANGED_SECTION | CHANGED_GAIN | CHANGED_CHAIN))
        recompute();
}

void targetRowOnChange(void (*redisplay)(void))
{
    redisplayTarget = redisplay;
}

// ---- callbacks --------------------------------------------------------------

static void menuCb(Fl_Widget *, void *)
{
    recompute();
    if (redisplayTarget)
        redisplayTarget();
}

void nextTarget(void)
{
    arithMenu->value((arithMenu->value() + 1) % kTargetChoices);
    menuCb(arithMenu, nullptr);
}

// ---- the row ----------------------------------------------------------------

void buildTargetRow(void)
{
    arithMenu = new Fl_Choice(kTargetX, kBottomRowY, kTargetW, kRowH);
    arithMenu->textsize(12);
    for (int i = 0; i < kTargetChoices; i++)
        arithMenu->add(targetChoiceName(i));
    arithMenu->value(0);
    arithMenu->tooltip("Target: the section as a DSP runs it with CMSIS-DSP, in float32, Q31 or Q15 (floor as "
                       "CMSIS-DSP rounds, or nearest), beside the ideal; the readouts, the z-plane and the plot show "
                       "what the rounding does (Ctrl+T: the next)");
    arithMenu->callback(menuCb);
    recompute();
}
