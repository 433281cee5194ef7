// The command line: [-s scale], where only the second character of the
// first argument decides.
#include "command_line.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Case {
    std::vector<const char *> args;  // after the program name
    CommandAction action;
    int status;
    int width, height;
};

const Case kCases[] = {
    {{}, RUN_VIEWER, 0, 640, 180},
    {{"-s", "0.5"}, RUN_VIEWER, 0, 320, 90},
    {{"-s", "1.5"}, RUN_VIEWER, 0, 960, 270},
    {{"-s", "0.7"}, RUN_VIEWER, 0, 447, 125},   // the float 0.7 lies just below 0.7
    {{"xs", "3"}, RUN_VIEWER, 0, 1920, 540},
    {{"+s", "3"}, RUN_VIEWER, 0, 1920, 540},
    {{"-sanything", "2", "ignored"}, RUN_VIEWER, 0, 1280, 360},
    {{"-s", "  2.5xyz"}, RUN_VIEWER, 0, 1600, 450},  // leading blanks, longest numeric prefix
    {{"-s", "25.5"}, RUN_VIEWER, 0, 16320, 4590},  // the largest below the clamp
    {{"-s", "25.6"}, RUN_VIEWER, 0, 16384, 4608},  // the float 25.6 lies just above 25.6
    {{"-s", "50"}, RUN_VIEWER, 0, 16384, 4608},    // clamped, and the shape stays
    {{"-s", "1e9"}, RUN_VIEWER, 0, 16384, 4608},
    {{"-s", "1e30"}, RUN_VIEWER, 0, 16384, 4608},
    {{"-s", "inf"}, RUN_VIEWER, 0, 16384, 4608},
    {{"-s", "0.0056"}, RUN_VIEWER, 0, 3, 1},       // the smallest usable: one pixel high
    // No usable window: the usage line, as for any other bad argument.
    {{"-s", "0.005"}, SHOW_USAGE, 2, 0, 0},        // 3.2 x 0.9
    {{"-s", "1e-45"}, SHOW_USAGE, 2, 0, 0},
    {{"-s", "0"}, SHOW_USAGE, 2, 0, 0},
    {{"-s", "abc"}, SHOW_USAGE, 2, 0, 0},          // atof gives 0
    {{"-s", "-1"}, SHOW_USAGE, 2, 0, 0},
    {{"-s", "-1e30"}, SHOW_USAGE, 2, 0, 0},
    {{"-s", "-inf"}, SHOW_USAGE, 2, 0, 0},
    {{"-s", "nan"}, SHOW_USAGE, 2, 0, 0},
    {{"s"}, SHOW_USAGE, 2, 0, 0},
    {{""}, SHOW_USAGE, 2, 0, 0},
    {{"-x"}, SHOW_USAGE, 2, 0, 0},
    {{"-S", "2"}, SHOW_USAGE, 2, 0, 0},
    {{"-s"}, SHOW_USAGE, 2, 0, 0},            // the scale is missing
    {{"xs"}, SHOW_USAGE, 2, 0, 0},
    {{"-h"}, SHOW_USAGE, 0, 0, 0},
    {{"--help"}, SHOW_USAGE, 0, 0, 0},
    {{"--version"}, SHOW_VERSION, 0, 0, 0},
    {{"--version", "-s", "2"}, SHOW_VERSION, 0, 0, 0},
    {{"--versions"}, SHOW_USAGE, 2, 0, 0},
};

std::string describe(const std::vector<const char *> &args)
{
    std::string text = "Polezo";
    for (const char *a : args)
        text += std::string(" '") + a + "'";
    return text;
}

}  // namespace

TEST(CommandLine, TableOfArguments)
{
    for (const Case &c : kCases) {
        std::vector<const char *> argv = {"Polezo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(nullptr);
        CommandLine cl = parseCommandLine((int)argv.size() - 1, argv.data());
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(cl.action, c.action);
        if (c.action != RUN_VIEWER) {
            EXPECT_EQ(cl.status, c.status);
        } else {
            EXPECT_EQ(cl.width, c.width);
            EXPECT_EQ(cl.height, c.height);
        }
    }
}
