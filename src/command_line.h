// Polezo's command line: [-s scale]. Only the second character of the first
// argument is looked at, so "-s", "xs" and "+s" all take a scale.
#ifndef POLEZO_COMMAND_LINE_H
#define POLEZO_COMMAND_LINE_H

#define POLEZO_USAGE "useage: Polezo [-s scale]"
#define POLEZO_VERSION_LINE "Polezo " POLEZO_VERSION

enum CommandAction {
    RUN_VIEWER,    // open the window at width x height
    SHOW_USAGE,    // print the usage line and leave with status
    SHOW_VERSION,  // print the version line and leave with 0
};

struct CommandLine {
    CommandAction action;
    int status;   // exit status for SHOW_USAGE: 0 for a help request, 2 for an error
    float scale;
    int width;
    int height;
};

CommandLine parseCommandLine(int argc, const char *const argv[]);

// The window for a scale: both sides scale together, truncated toward zero.
// A scale that would make the longer side larger than a window can be gives
// the largest window of the same shape. Returns 0, leaving the sides alone,
// when the scale gives no usable window (NaN, zero, negative, or a side
// under one pixel).
int scaledWindowSize(float scale, int *width, int *height);

#endif
