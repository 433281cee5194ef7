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

static void recompute(void)
{
    targetFor(&shown, arithMenu->value(), panelState().section, panelState().gainDb);
}

const TargetShown &targetShown(void)
{
    return shown;
}

void targetHearOf(const StateNews &news)
{
    if (news.changed & (CHANGED_SECTION | CHANGED_GAIN))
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
