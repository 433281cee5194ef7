// Listen's row of the panel: the toggle (Ctrl+L), the source, the pitch, the
// level and a sound file, and what it says. FLTK thread only.
#ifndef POLEZO_PANEL_LISTEN_CONTROLS_H
#define POLEZO_PANEL_LISTEN_CONTROLS_H

#include "panel_file.h"
#include "panel_state.h"
#include "target_view.h"

class Fl_Widget;

// Builds the row inside the window being built. listen names a source to
// start with Listen on (noise, pink, saw, impulse or a sound file), sound a
// file for the file source; either may be null.
void buildListenRow(const char *listen, const char *sound);

// A listener of the panel state: a new section is heard within one buffer.
void listenHearOf(const StateNews &news);

// Escape in the Pitch or dBFS field: the value in use shown again, and its
// refusal taken away; 1 when focus is one of them.
int revertListenField(Fl_Widget *focus);

// Ctrl+L: Listen on or off, as its button does; nothing with no device.
void listenToggle(void);
// Ctrl+D: dry or filtered, as the Dry button does.
void listenDryToggle(void);

// Listen's A/B: the ideal filter, or the Target row's arithmetic in its
// place (Ctrl+Shift+T), from the target main hands it, kept by its owner.
void listenTargetFrom(const TargetShown *t);
void listenTargetToggle(void);
// The target chosen changed: heard within one buffer.
void listenTargetChanged(void);

// Before the panel goes: the device closed.
void listenClose(void);

// Listen's choices for the panel's file, and back from one: the source, its
// pitch, the level and the sound file (read again when it is another).
void listenChoiceOf(ListenChoice *l);
void showListenChoiceFrom(const ListenChoice &l);

#endif
