// Saves the picture for the README: Polezo on a private Xvfb showing one
// parameter line, written out by ImageMagick's import once the window shows
// exactly what that line must draw.
//   polezo_screenshot POLEZO OUT.png [LINE [SCALE]]
#include "harness.h"
#include "scene.h"

#include <X11/keysym.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s POLEZO OUT.png [LINE [SCALE]]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    gPolezoPath = argv[1];
    const std::string out = argv[2];
    // Poles near the unit circle ring for a while; zeros well away keep the
    // ringing inside the window.
    const std::string line = argc > 3 ? argv[3] : "700 0.99 4500 0.9";
    const std::string scale = argc > 4 ? argv[4] : "1.5";

    Params p = {0, 0, 0, 0};
    if (sscanf(line.c_str(), "%f %f %f %f", &p.poleFreq, &p.poleRadius, &p.zeroFreq, &p.zeroRadius) < 1) {
        fprintf(stderr, "not a parameter line: %s\n", line.c_str());
        return 2;
    }

    PolezoRun run;
    std::string error;
    if (!run.startServer(&error) || !run.launchAndWaitForWindow({"-s", scale}, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    run.polezo.write(line + "\n");
    Image image;
    std::vector<std::string> wrong =
        awaitPicture(run.x, run.window, expectedScene(p), Deadline(kStartMs), &image);
    if (!wrong.empty()) {
        fprintf(stderr, "the window does not show the line:\n%s", joinLines(wrong).c_str());
        return 1;
    }

    char id[32];
    snprintf(id, sizeof id, "%#lx", run.window);
    if (!importPng(run.server.display(), {"-window", id}, out, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    printf("wrote %s\n", out.c_str());
    return 0;
}
