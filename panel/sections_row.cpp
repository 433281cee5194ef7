// The sections list, folded into one row: the section chosen, which the
// controls, the design row and the viewer show, and the buttons that add,
// duplicate, delete, move and bypass one. Each press is one change of the
// panel state (chain_edit.h), one step of the history.
#include "chain_edit.h"
#include "panel_colors.h"
#include "panel_layout.h"
#include "panel_state.h"
#include "sections_row.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Light_Button.H>

#include <cstdio>

// ---- state ------------------------------------------------------------------

static Fl_Choice *sectionChoice;   // one item a section of A, the selected one shown
static Fl_Button *addButton, *duplicateButton, *deleteButton, *upButton, *downButton;
static Fl_Light_Button *bypassButton;

// ---- showing the list -------------------------------------------------------

static void setActive(Fl_Widget *w, int on)
{
    if (on)
        w->activate();
    else
        w->deactivate();
}

void showSections(void)
{
    const PanelState &s = panelState();
    sectionChoice->clear();
    for (int i = 0; i < s.a.cascade.count; i++) {
        char row[80];
        sectionRowText(s.a, i, row, sizeof row);
        // A slash would make a submenu of the item, an ampersand a shortcut.
        for (char *p = row; *p; p++)
            if (*p == '/' || *p == '&' || *p == '_')
                *p = '-';
        sectionChoice->add(row);
    }
    sectionChoice->value(s.selected);
    int full = s.a.cascade.count >= kCascadeMaxSections;
    setActive(addButton, !full);
    setActive(duplicateButton, !full);
    setActive(upButton, s.selected > 0);
    setActive(downButton, s.selected + 1 < s.a.cascade.count);
    bypassButton->value(s.a.tags[s.selected].bypassed);
    sectionChoice->redraw();
}

void showSectionsOf(const StateNews &news)
{
    if (news.changed & (CHANGED_CHAIN | CHANGED_SECTION | CHANGED_GAIN))
        showSections();
    if ((news.changed & CHANGED_CHAIN) && !news.now->lineShown) {
        char why[200];
        Section line;
        double b0;
        lineOfSection(news.now->a.cascade.sections[news.now->selected], &line, &b0, why, sizeof why);
        char text[400];
        snprintf(text, sizeof text, "Section %d: %s. The viewer and the controls keep the last line they could show.",
                 news.now->selected + 1, why);
        panelTell(text, 0);
    }
}

// ---- callbacks --------------------------------------------------------------

static void chooseCb(Fl_Widget *w, void *)
{
    ChainPick p = chainPickOf(panelState());
    if (chainSelect(&p, ((Fl_Choice *)w)->value()))
        panelChange(chainChange(p));
}

static void addCb(Fl_Widget *, void *)
{
    ChainPick p = chainPickOf(panelState());
    CascadeSection start = sectionOfLine(kStartSection, 1);
    if (!chainAdd(&p, start, "hand"))
        return;
    p.chain.tags[p.selected].hasLine = 1;
    p.chain.tags[p.selected].line = kStartSection;
    panelChange(chainChange(p));
}

static void duplicateCb(Fl_Widget *, void *)
{
    ChainPick p = chainPickOf(panelState());
    if (chainDuplicate(&p))
        panelChange(chainChange(p));
}

static void deleteCb(Fl_Widget *, void *)
{
    ChainPick p = chainPickOf(panelState());
    int last = p.chain.cascade.count == 1;
    chainDelete(&p, sectionOfLine(kStartSection, 1));
    if (last) {
        p.chain.tags[0].hasLine = 1;
        p.chain.tags[0].line = kStartSection;
    }
    panelChange(chainChange(p));
}

static void moveCb(Fl_Widget *, void *by)
{
    ChainPick p = chainPickOf(panelState());
    if (chainMove(&p, (int)(long)by))
        panelChange(chainChange(p));
}

static void bypassCb(Fl_Widget *, void *)
{
    ChainPick p = chainPickOf(panelState());
    chainToggleBypass(&p);
    panelChange(chainChange(p));
}

// ---- the row ----------------------------------------------------------------

static Fl_Button *rowButton(int x, int w, const char *label, const char *tip, Fl_Callback *cb, long data = 0)
{
    Fl_Button *b = new Fl_Button(x, kSectionsRowY, w, kRowH, label);
    b->tooltip(tip);
    b->callback(cb, (void *)data);
    return b;
}

void buildSectionsRow(void)
{
    sectionChoice = new Fl_Choice(kSectionChoiceX, kSectionsRowY, kSectionChoiceW, kRowH, "Section");
    sectionChoice->tooltip("The section the controls, the design row and the viewer show; the plot and Listen "
                           "have them all");
    sectionChoice->callback(chooseCb);
    addButton = rowButton(kAddX, kAddW, "Add", "A new section by hand after this one", addCb);
    duplicateButton = rowButton(kDuplicateX, kDuplicateW, "Duplicate", "A copy of this section after it",
                                duplicateCb);
    deleteButton = rowButton(kDeleteX, kDeleteW, "Delete",
                             "Takes this section out; the last one left goes back to the starting line", deleteCb);
    upButton = rowButton(kUpX, kMoveW, "@8->", "Moves this section one earlier in the chain", moveCb, -1);
    downButton = rowButton(kDownX, kMoveW, "@2->", "Moves this section one later in the chain", moveCb, 1);
    bypassButton = new Fl_Light_Button(kBypassX, kSectionsRowY, kBypassW, kRowH, "Bypass");
    bypassButton->tooltip("Leaves this section out of the plot's sum and of what Listen plays");
    bypassButton->callback(bypassCb);
    showSections();
}
