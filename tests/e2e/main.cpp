// The end-to-end tests take the program to run as --polezo PATH.
#include "harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--polezo") == 0 && i + 1 < argc)
            gPolezoPath = argv[++i];
        else if (strncmp(argv[i], "--polezo=", 9) == 0)
            gPolezoPath = argv[i] + 9;
    }
    // A program that has already gone must fail a write, not end the tests.
    signal(SIGPIPE, SIG_IGN);
    return RUN_ALL_TESTS();
}
