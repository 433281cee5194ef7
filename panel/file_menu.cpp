// The panel's work as a file (polezo-panel(5)): the menu bar's File, the
// file named on the command line, --resume, and the state directory
// written whenever the panel closes. What the file holds comes from the
// panel state (A, B, the selection) and from the parts that keep the rest:
// the design row, the plot's switches and Listen.
#include "panel_file.h"
#include "panel_layout.h"
#include "file_menu.h"
#include "panel_state.h"
#include "saved_work.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Menu_Bar.H>

#include <cstdio>
#include <cstring>
#include <err.h>
#include <string>

// ---- state ------------------------------------------------------------------

static std::string workPath;  // the file Save writes, once one is opened or saved as; "" until then
static PanelDocument *starting;  // the work the panel starts from, until its parts have their share
static WorkParts parts;          // the design row, the plot's switches and Listen

// ---- the work as a document -------------------------------------------------

static void documentOf(PanelDocument *d)
{
    const PanelState &s = panelState();
    defaultPanelDocument(d, kStartSection);
    d->a = s.a;
    d->selected = s.selected;
    d->hasB = s.hasB;
    d->b = s.b;
    d->rate = s.a.cascade.fs;
    parts.designOf(&d->design);
    parts.plotOf(&d->plot);
    parts.listenOf(&d->listen);
}

static PanelState stateOfDocument(const PanelState &from, const PanelDocument &d);
static int readWork(const char *path, PanelDocument *d, char *why, int size);

static int saveTo(const std::string &path, char *why, int size)
{
    PanelDocument *d = new PanelDocument;
    documentOf(d);
    int ok = savePanelFile(path, *d, why, size);
    delete d;
    return ok;
}

void saveWorkOnClose(void)
{
    std::string path;
    char why[600];
    if (!stateFilePath(&path, why, sizeof why) || !saveTo(path, why, sizeof why))
        warnx("the work is not saved: %s", why);
}

int openWork(const char *path, char *why, int size)
{
    PanelDocument *d = new PanelDocument;
    if (!readWork(path, d, why, size)) {
        delete d;
        return 0;
    }
    panelChange(openChange(stateOfDocument(panelState(), *d)));
    parts.showDesignFrom(d->design);
    parts.showPlotFrom(d->plot);
    parts.showListenFrom(d->listen);
    workPath = path;
    delete d;
    return 1;
}

// A document's share of the panel state: A, its selection, B.
static PanelState stateOfDocument(const PanelState &from, const PanelDocument &d)
{
    ChainPick pick = {d.a, d.selected};
    PanelState s = stateOfChain(from, pick);
    s.hasB = d.hasB;
    s.b = d.b;
    return s;
}

static int readWork(const char *path, PanelDocument *d, char *why, int size)
{
    char reason[600];
    int ok = loadPanelFile(path, d, reason, sizeof reason);
    if (!ok)
        snprintf(why, size, "%s: %s", path, reason);
    return ok;
}

int readStartingWork(const char *path, char *why, int size)
{
    std::string saved;
    if (!path) {
        if (!stateFilePath(&saved, why, size))
            return 0;
        path = saved.c_str();
    }
    PanelDocument *d = new PanelDocument;
    if (!readWork(path, d, why, size)) {
        delete d;
        return 0;
    }
    panelStateInitWith(stateOfDocument(initialPanelState(kStartSection), *d));
    starting = d;
    if (!saved.empty())
        workPath.clear();
    else
        workPath = path;
    return 1;
}

void startFromWork(int keepListen)
{
    if (!starting)
        return;
    parts.showDesignFrom(starting->design);
    parts.showPlotFrom(starting->plot);
    if (!keepListen)
        parts.showListenFrom(starting->listen);
    delete starting;
    starting = nullptr;
}

// ---- callbacks --------------------------------------------------------------

static void openCb(Fl_Widget *, void *)
{
    const char *path = fl_file_chooser("Open the panel's work", "*", workPath.empty() ? nullptr : workPath.c_str());
    if (!path)
        return;
    char why[800];
    if (!openWork(path, why, sizeof why)) {
        panelTell(why, 1);
        return;
    }
    char text[PATH_MAX + 40];
    snprintf(text, sizeof text, "Opened %s.", path);
    panelTell(text, 0);
}

static void saveAsCb(Fl_Widget *, void *);

static void saveCb(Fl_Widget *w, void *)
{
    if (workPath.empty()) {
        saveAsCb(w, nullptr);
        return;
    }
    char why[800], text[PATH_MAX + 40];
    if (!saveTo(workPath, why, sizeof why)) {
        panelTell(why, 1);
        return;
    }
    snprintf(text, sizeof text, "Saved %s.", workPath.c_str());
    panelTell(text, 0);
}

static void saveAsCb(Fl_Widget *w, void *)
{
    const char *path = fl_file_chooser("Save the panel's work as", "*", workPath.empty() ? nullptr : workPath.c_str());
    if (!path)
        return;
    workPath = path;
    saveCb(w, nullptr);
}

static void quitCb(Fl_Widget *, void *quit)
{
    ((void (*)(void))quit)();
}

// ---- the menu bar -----------------------------------------------------------

void buildMenuBar(void (*quit)(void), const WorkParts &given)
{
    parts = given;
    Fl_Menu_Bar *bar = new Fl_Menu_Bar(0, 0, kPanelW, kMenuBarH);
    bar->box(FL_FLAT_BOX);
    bar->add("&File/&Open...", FL_CTRL + 'o', openCb);
    bar->add("&File/&Save", FL_CTRL + 's', saveCb);
    bar->add("&File/Save &as...", FL_CTRL + FL_SHIFT + 's', saveAsCb, nullptr, FL_MENU_DIVIDER);
    bar->add("&File/&Quit", FL_CTRL + 'q', quitCb, (void *)quit);
}
