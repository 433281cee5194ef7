// The panel and its viewer as the panel's benchmarks run them on the display
// in $DISPLAY: started on the end-to-end tests' child control, recognised by
// their titles, and counted as drawn by the tests' picture rules.
#ifndef POLEZO_BENCH_PANEL_SESSION_H
#define POLEZO_BENCH_PANEL_SESSION_H

#include "harness.h"
#include "scene.h"

#include <string>
#include <vector>

// Set from the command line before anything starts.
extern std::string gPanelPath, gRelayPath;  // the viewer is gPolezoPath

// The panel's starting section, as the viewer's parameters.
extern const Params kPanelStart;

// The display and the pinned rasteriser, for a child's environment.
std::vector<std::string> displayEnv(void);

// A grab straight from XGetImage, faster than the tests' pixel-by-pixel one.
bool fastGrab(_XDisplay *d, WindowId w, int width, int height, Image *image);

// Whether the viewer's window shows the scene, pixel for pixel.
bool viewerShows(XSession &x, WindowId w, const Scene &scene);

// Seconds from exec of Polezo to its window showing the panel's start; NaN if never.
double polezoStartup(XSession &x);

// Seconds from exec of the panel to both windows up and drawn; NaN if
// never. The panel is left running in *panel, its viewer's window in *viewer.
double panelStartup(XSession &x, Child *panel, const std::vector<std::string> &extraArgs,
                    const std::vector<std::string> &extraEnv, WindowId *viewer);

// SIGTERM, then SIGKILL if it does not go.
void closePanel(Child *panel);

#endif
