#include "command_line.h"

#include "viewer_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The largest viewport GL implementations draw (Mesa's software renderer
// among them); a window much larger overflows its buffer arithmetic and
// crashes. Larger products are clamped rather than converted out of range.
static const double kLargestWindowSide = 16384;

int scaledWindowSize(float scale, int base)
{
    double size = (double)scale * base;
    if (std::isnan(size))
        return 0;
    if (size > kLargestWindowSide)
        return (int)kLargestWindowSide;
    if (size < -kLargestWindowSide)
        return (int)-kLargestWindowSide;
    return (int)size;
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
        // An argument shorter than two characters has a NUL as its second.
        if (first[0] == '\0' || first[1] != 's' || argc < 3) {
            cl.action = SHOW_USAGE;
            cl.status = 2;
            return cl;
        }
        cl.scale = (float)atof(argv[2]);
    }
    cl.width = scaledWindowSize(cl.scale, kDefaultWidth);
    cl.height = scaledWindowSize(cl.scale, kDefaultHeight);
    return cl;
}
