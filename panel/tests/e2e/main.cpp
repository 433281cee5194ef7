// The panel's end-to-end tests take the programs as --panel PATH and
// --polezo PATH.
#include "panel_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; i++) {
        if (strcmp(argv[i], "--panel") == 0)
            gPanelPath = argv[++i];
        else if (strcmp(argv[i], "--polezo") == 0)
            gPolezoPath = argv[++i];
    }
    signal(SIGPIPE, SIG_IGN);
    return RUN_ALL_TESTS();
}
