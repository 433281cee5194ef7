// Saves the README's picture of the panel and its viewer side by side:
// polezo-panel on a private Xvfb, captured by ImageMagick's import once the
// viewer shows exactly the panel's starting line.
//   panel_screenshot PANEL POLEZO OUT.png [LINE]
#include "panel_args.h"
#include "panel_layout.h"
#include "panel_run.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s PANEL POLEZO OUT.png [LINE]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    gPanelPath = argv[1];
    gPolezoPath = argv[2];
    const std::string out = argv[3];
    Section s = kStartSection;
    std::vector<std::string> args;
    if (argc > 4) {
        args.push_back(argv[4]);
        parseSectionLine(argv[4], &s);
    }

    PanelRun run;
    // SDL's silent driver: Listen as on a machine with sound, no device's
    // complaint in the picture.
    run.env = {"SDL_AUDIODRIVER=dummy"};
    std::string error;
    if (!run.start(args, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Params p = {s.poleHz, s.poleRadius, s.zeroHz, s.zeroRadius};
    std::vector<std::string> wrong = viewerShows(run, p, Deadline(kStartMs));
    if (!wrong.empty()) {
        fprintf(stderr, "the viewer does not show the line:\n%s", joinLines(wrong).c_str());
        return 1;
    }
    // The panel's window is drawn whole from its back buffer: once the
    // plot's curve is on it, so is the rest.
    bool drawn = false;
    for (Deadline deadline(kRedrawMs); !drawn && !deadline.passed(); sleepMs(20)) {
        Image image;
        if (run.grabPanel(&image))
            drawn = curveSpan(image, plotArea(kPlotX, kPlotY, kPlotW, kPlotH)).top >= 0;
    }
    if (!drawn) {
        fprintf(stderr, "the panel drew no response curve\n");
        return 1;
    }

    // Both windows and a margin: the panel at (20, 70), the viewer at (730, 70).
    Geometry g;
    if (!run.x.geometry(run.viewerWindow, &g))
        return 1;
    const int margin = 10;
    int right = g.x + g.width + margin, bottom = kPanelY + kPanelH + margin;
    char crop[64];
    snprintf(crop, sizeof crop, "%dx%d+%d+%d", right - (kPanelX - margin), bottom - (kPanelY - margin),
             kPanelX - margin, kPanelY - margin);
    if (!importPng(run.server.display(), {"-window", "root", "-crop", crop}, out, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    printf("wrote %s\n", out.c_str());
    return 0;
}
