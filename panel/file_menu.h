// The panel's work as a file (polezo-panel(5)): the menu bar's File, the
// file named on the command line, --resume, and the work saved whenever the
// panel closes. FLTK thread only.
#ifndef POLEZO_PANEL_FILE_MENU_H
#define POLEZO_PANEL_FILE_MENU_H

#include "panel_file.h"

// What the other parts keep of the work besides the panel state: each
// writes its share into a document and shows itself from one. Handed in by
// main, so that the menu knows no row.
struct WorkParts {
    void (*designOf)(DesignFields *d);
    void (*showDesignFrom)(const DesignFields &d);
    void (*plotOf)(PlotAxes *p);
    void (*showPlotFrom)(const PlotAxes &p);
    void (*listenOf)(ListenChoice *l);
    void (*showListenFrom)(const ListenChoice &l);
};

// At the top of the window; Quit calls quit.
void buildMenuBar(void (*quit)(void), const WorkParts &parts);

// Saves the work in the state directory, as the panel does whenever it
// closes; a failure is said on standard error.
void saveWorkOnClose(void);
// Opens a panel file as one step of the history; 0 with the reason when it
// does not read, and nothing changed.
int openWork(const char *path, char *why, int size);
// The file of the command line, or with path null the saved work
// (--resume), read before there is a window: 0 with the reason when it does
// not read. Once read, the panel starts from it, and startFromWork() gives
// the design row, the plot's switches and Listen (unless keepListen: a
// --listen of the command line) their share once they are built.
int readStartingWork(const char *path, char *why, int size);
void startFromWork(int keepListen);

#endif
