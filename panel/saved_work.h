// Where the panel keeps its work between runs, and files written whole or
// not at all. The state directory is $XDG_STATE_HOME/polezo, or
// ~/.local/state/polezo where XDG_STATE_HOME is unset, empty or not an
// absolute path (the XDG Base Directory rule). Saving writes a temporary
// file beside the target, flushes it to the disk and renames it over the
// target, so a crash or a full disk leaves the old file whole.
// No toolkit; plain POSIX calls, safe on the FLTK thread (nothing waits on
// another process).
#ifndef POLEZO_PANEL_SAVED_WORK_H
#define POLEZO_PANEL_SAVED_WORK_H

#include "panel_file.h"

#include <string>

extern const char kStateFileName[];  // "panel-state", in the state directory

// The directory from the environment's two values (either may be null);
// 0 when neither gives one (no HOME), the reason in why.
int stateDirectory(const char *xdgStateHome, const char *home, std::string *dir, char *why, int size);
// The state file's path from the environment itself.
int stateFilePath(std::string *path, char *why, int size);

// Makes dir and its parents as needed, 0700 for each one made.
int makeDirectories(const std::string &dir, char *why, int size);

// Writes text to path through a temporary file in the same directory and a
// rename; on failure the old file is as it was, no temporary is left, and
// why says what failed.
int writeFileWhole(const std::string &path, const std::string &text, char *why, int size);

// The work saved to path (its directory made first), or why not.
int savePanelFile(const std::string &path, const PanelDocument &d, char *why, int size);
// The work read from path, or why not, as "line 12: ..." or the system's
// reason; *d is untouched on failure.
int loadPanelFile(const std::string &path, PanelDocument *d, char *why, int size);

#endif
