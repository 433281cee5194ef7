// polezo-panel's command line: what it accepts, what it starts in, and what
// it refuses.
#include "panel_args.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <string>
#include <vector>

namespace {

ArgsOutcome parse(std::vector<std::string> words, PanelArgs *a)
{
    words.insert(words.begin(), "polezo-panel");
    std::vector<char *> argv;
    static std::vector<std::string> keep;  // the parsed strings outlive the call
    keep = words;
    for (std::string &w : keep)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return parsePanelArgs((int)keep.size(), argv.data(), a);
}

struct ArgsCase {
    std::vector<std::string> words;
    ArgsOutcome outcome;
};

TEST(PanelArgs, Outcomes)
{
    const ArgsCase cases[] = {
        {{}, ARGS_RUN},
        {{"--print"}, ARGS_RUN},
        {{"--viewer", "/opt/Polezo", "-s", "1.5"}, ARGS_RUN},
        {{"700 0.99 4500 0.9"}, ARGS_RUN},
        {{"--", "700 0.99"}, ARGS_RUN},
        {{"-h"}, ARGS_HELP},
        {{"--print", "--help"}, ARGS_HELP},
        {{"--version"}, ARGS_VERSION},
        {{"-s"}, ARGS_MISUSE},
        {{"--viewer"}, ARGS_MISUSE},
        {{"--print", "-s", "2"}, ARGS_MISUSE},
        {{"--print", "--viewer", "x"}, ARGS_MISUSE},
        {{"--bogus"}, ARGS_MISUSE},
        {{"700 0.99", "800 0.9"}, ARGS_MISUSE},
        {{"hello"}, ARGS_RUN},             // a file's name
        {{"--resume"}, ARGS_RUN},
        {{"--resume", "work.txt"}, ARGS_MISUSE},
        {{"--resume", "700 0.9"}, ARGS_MISUSE},
        {{"work.txt", "700 0.9"}, ARGS_MISUSE},
        {{"30000 0.5"}, ARGS_MISUSE},
        {{"700 2e6"}, ARGS_MISUSE},
        {{"1000 0.904 1000 1.106"}, ARGS_RUN},  // the all-pass at its defaults
        {{"-s", "abc"}, ARGS_MISUSE},
        {{"-s", "0"}, ARGS_MISUSE},
        {{"-s", "-2"}, ARGS_MISUSE},
        {{"-s", "1e-9"}, ARGS_MISUSE},
        {{"-s", "0.5"}, ARGS_RUN},
        {{"-nan 0.5"}, ARGS_MISUSE},
        {{"700 0.9 -2 0.5"}, ARGS_MISUSE},
        {{"--fs", "48000"}, ARGS_RUN},
        {{"--fs", "384000", "700 0.9"}, ARGS_RUN},
        {{"--fs"}, ARGS_MISUSE},
        {{"--fs", "0"}, ARGS_MISUSE},
        {{"--fs", "-48000"}, ARGS_MISUSE},
        {{"--fs", "nan"}, ARGS_MISUSE},
        {{"--fs", "inf"}, ARGS_MISUSE},
        {{"--fs", "384001"}, ARGS_MISUSE},
        {{"--fs", "48k"}, ARGS_MISUSE},
    };
    for (const ArgsCase &c : cases) {
        PanelArgs a;
        std::string joined;
        for (const std::string &w : c.words)
            joined += "[" + w + "]";
        EXPECT_EQ(c.outcome, parse(c.words, &a)) << joined;
        if (c.outcome == ARGS_MISUSE) {
            EXPECT_STRNE("", a.error) << joined;
        }
    }
}

TEST(PanelArgs, StartingState)
{
    PanelArgs a;
    ASSERT_EQ(ARGS_RUN, parse({}, &a));
    EXPECT_EQ(kStartSection.poleHz, a.start.poleHz);
    EXPECT_EQ(kStartSection.zeroRadius, a.start.zeroRadius);
    EXPECT_FALSE(a.print);
    EXPECT_EQ(nullptr, a.viewer);

    // A short line sets what it gives; the rest is the panel's own start.
    ASSERT_EQ(ARGS_RUN, parse({"500 0.9"}, &a));
    EXPECT_EQ(500, a.start.poleHz);
    EXPECT_EQ(0.9f, a.start.poleRadius);
    EXPECT_EQ(kStartSection.zeroHz, a.start.zeroHz);

    ASSERT_EQ(ARGS_RUN, parse({"700 0.99 -1 -1"}, &a));
    EXPECT_EQ(-1, a.start.zeroHz);
    EXPECT_EQ(-1, a.start.zeroRadius);

    ASSERT_EQ(ARGS_RUN, parse({"--viewer", "/opt/Polezo", "-s", "1.5"}, &a));
    EXPECT_STREQ("/opt/Polezo", a.viewer);
    EXPECT_STREQ("1.5", a.scale);
    EXPECT_EQ(44100, a.fs);

    // At another rate the start is the same resonance in Hz: 1000 Hz at
    // 48000 Hz is the line's 918.75 Hz; a line given is a line.
    ASSERT_EQ(ARGS_RUN, parse({"--fs", "48000"}, &a));
    EXPECT_EQ(48000, a.fs);
    EXPECT_FLOAT_EQ(918.75f, a.start.poleHz);
    EXPECT_FLOAT_EQ(5512.5f, a.start.zeroHz);
    ASSERT_EQ(ARGS_RUN, parse({"--fs", "48000", "500 0.9"}, &a));
    EXPECT_EQ(500, a.start.poleHz);
    ASSERT_EQ(ARGS_MISUSE, parse({"--fs", "0"}, &a));
    EXPECT_STREQ("--fs 0: the rate must be a number from 1 to 384000 Hz", a.error);
}

TEST(PanelArgs, RefusalsNameTheValueItsControlAndTheRange)
{
    PanelArgs a;
    ASSERT_EQ(ARGS_MISUSE, parse({"700 0.9 30000 0.5"}, &a));
    EXPECT_STREQ("out of range: the zero frequency 30000 lies outside 0 to 22050 Hz", a.error);
    ASSERT_EQ(ARGS_MISUSE, parse({"700 -0.5"}, &a));
    EXPECT_STREQ("out of range: the pole radius -0.5 lies outside 0 to 1000000", a.error);
    ASSERT_EQ(ARGS_MISUSE, parse({"-s", "abc"}, &a));
    EXPECT_EQ(0u, std::string(a.error).find("-s abc: the viewer takes a scale above 0")) << a.error;
    // Past a float a value reads as infinity, which is no number to show.
    ASSERT_EQ(ARGS_MISUSE, parse({"1e39 0.5"}, &a));
    EXPECT_STREQ("out of range: the pole frequency is beyond a float's range (about 3.4e38), let alone 0 to 22050 Hz",
                 a.error);
    ASSERT_EQ(ARGS_MISUSE, parse({"700 nan"}, &a));
    EXPECT_STREQ("out of range: the pole radius is not a number", a.error);
    for (const char *option : {"--listen", "--sound", "--viewer", "-s"}) {
        ASSERT_EQ(ARGS_MISUSE, parse({option, ""}, &a)) << option;
        EXPECT_EQ(std::string(option) + " needs a value, not an empty one", a.error);
    }
}

}  // namespace
