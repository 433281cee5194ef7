// Polezo's command line: [-s scale]. Only the second character of the first
// argument is looked at, so "-s", "xs" and "+s" all take a scale.
#ifndef POLEZO_COMMAND_LINE_H
#define POLEZO_COMMAND_LINE_H

#define POLEZO_USAGE "useage: Polezo [-s scale]"

enum CommandAction {
    RUN_VIEWER,   // open the window at width x height
    SHOW_USAGE,   // print the usage line and leave with status
};

struct CommandLine {
    CommandAction action;
    int status;   // exit status for SHOW_USAGE: 0 for a help request, 2 for an error
    float scale;
    int width;
    int height;
};

CommandLine parseCommandLine(int argc, const char *const argv[]);

// scale * base as the window size, truncated toward zero and kept within what
// an X window can be; NaN gives 0.
int scaledWindowSize(float scale, int base);

#endif
