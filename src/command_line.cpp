#include "command_line.h"

#include "viewer_state.h"

#include <cstdlib>
#include <cstring>

// The largest viewport GL implementations draw (Mesa's software renderer
// among them); a window much larger overflows its buffer arithmetic and
// crashes.
static const double kLargestWindowSide = 16384;

int scaledWindowSize(float scale, int *width, int *height)
{
    double longer = kDefaultWidth > kDefaultHeight ? kDefaultWidth : kDefaultHeight;
    double w, h;
    if (!(scale > 0))  // NaN fails this too
        return 0;
    if ((double)scale * longer > kLargestWindowSide) {
        // Exact in doubles for the default sides: 16384 x 4608.
        w = kDefaultWidth * kLargestWindowSide / longer;
        h = kDefaultHeight * kLargestWindowSide / longer;
    } else {
        w = (double)scale * kDefaultWidth;
        h = (double)scale * kDefaultHeight;
    }
    if (w < 1 || h < 1)
        return 0;
    *width = (int)w;
    *height = (int)h;
    return 1;
}

CommandLine parseCommandLine(int argc, const char *const argv[])
{
    CommandLine cl = {RUN_VIEWER, 0, 1.0f, 0, 0};
    if (argc > 1) {
        const char *first = argv[1];
        if (strcmp(first, "-h") == 0 || strcmp(first, "--help") == 0) {
            cl.action = SHOW_USAGE;
            return cl;
        }
        if (strcmp(first, "--version") == 0) {
            cl.action = SHOW_VERSION;
            return cl;
        }
        // An argument shorter than two characters has a NUL as its second.
        if (first[0] == '\0' || first[1] != 's' || argc < 3) {
            cl.action = SHOW_USAGE;
            cl.status = 2;
            return cl;
        }
        cl.scale = (float)atof(argv[2]);
    }
    if (!scaledWindowSize(cl.scale, &cl.width, &cl.height)) {
        cl.action = SHOW_USAGE;
        cl.status = 2;
    }
    return cl;
}
