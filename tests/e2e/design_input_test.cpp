// polezo-design against what its streams can do to it: standard input that
// cannot be read, a full disk, lines far longer than Polezo reads, and a
// person at a terminal.
#include "harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {



// Through a shell, for what the harness does not set up itself.
Output runDesignIn(const std::string &shell, const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + shell, POLEZO_DESIGN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv);
}

std::vector<std::string> reportedLines(const std::string &report)
{
    std::vector<std::string> got;
    std::istringstream in(report);
    for (std::string l; std::getline(in, l);)
        if (l.compare(0, 5, "line ") == 0)
            got.push_back(l);
    return got;
}

// A read error is not the end of input: said once, status 1, nothing on
// standard output (no response of the 0 0 0 0 it would otherwise leave).
TEST(DesignInput, AReadErrorIsSaidAndEndsWithOne)
{
    Streams directory;
    directory.stdinFile = "/";
    for (const char *command : {"info", "response"}) {
        Output r = runDesign({command}, "", directory);
        EXPECT_EQ(1, r.status) << command;
        EXPECT_EQ("", r.out) << command;
        EXPECT_EQ("polezo-design: cannot read standard input: Is a directory\n", r.err) << command;
    }
    Output closed = runDesignIn("<&-", {"info"});
    EXPECT_EQ(1, closed.status);
    EXPECT_EQ("polezo-design: cannot read standard input: Bad file descriptor\n", closed.err);
    // A line given as an argument reads nothing.
    Output given = runDesign({"info", "700 0.9"}, "", directory);
    EXPECT_EQ(0, given.status) << given.err;
}

// A failed write is said, as Polezo says it, with status 1: for a line, a
// report, a table, a sweep (once, at its first line) and the usage and the
// version too.
TEST(DesignInput, AFullDiskIsSaidAndEndsWithOne)
{
    Streams full;
    full.stdoutFile = "/dev/full";
    const std::vector<std::vector<std::string>> commands = {
        {"notch", "60"},
        {"info", "700 0.9 4500 0.9"},
        {"response", "700 0.9", "--points", "100000"},
        {"sweep", "100 0.9 0 0", "200 0.9 0 0", "--seconds", "0.1", "--rate", "100"},
        {"--help"},
        {"--version"},
    };
    for (const std::vector<std::string> &args : commands) {
        Output r = runDesign(args, "", full);
        EXPECT_EQ(1, r.status) << args[0];
        EXPECT_EQ("polezo-design: cannot write to standard output: No space left on device\n", r.err) << args[0];
    }
    // A refusal is still a refusal: nothing was to be written.
    Output refused = runDesign({"lowpass", "30000"}, "", full);
    EXPECT_EQ(1, refused.status);
    EXPECT_EQ(std::string::npos, refused.err.find("cannot write")) << refused.err;
}

// A line is what its first 1023 characters say, as Polezo reads it: the rest
// of a longer line sets nothing, and text deep inside it is no line of its own.
TEST(DesignInput, ALongLineCountsForItsFirst1023Characters)
{
    std::string input = "1000 0.9" + std::string(2000, ' ') + "500 0.5\n" + "2000 0.5" + std::string(1100, ' ') +
                        "Exit\n" + "/" + std::string(3000, 'x') + "\n3000\n";
    Output r = runDesign({"info"}, input);
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> want = {"line         1000 0.899999976 0 0", "line         2000 0.5 0 0",
                                     "line         3000 0.5 0 0"};
    EXPECT_EQ(want, reportedLines(r.out)) << r.out;
}

// Kibibytes of the peak resident set, from /proc; -1 if unreadable.
long peakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6));
    return -1;
}

// 100 MB with no newline: read and dropped piece by piece, the memory used
// stays what a short line needs.
TEST(DesignInput, AHundredMegabyteLineTakesNoMoreMemory)
{
    Child c;
    std::string error;
    ASSERT_TRUE(c.start({POLEZO_DESIGN_PATH, "info"}, {}, &error)) << error;
    ASSERT_TRUE(c.write("1000 0.9"));
    const std::string spaces(1 << 20, ' ');
    for (int i = 0; i < 100; i++)
        ASSERT_TRUE(c.write(spaces)) << i;
    long peakKb = peakResidentKb(c.pid());
    c.closeStdin();
    Output r = finishRun(c);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::vector<std::string>{"line         1000 0.899999976 0 0"}, reportedLines(r.out));
    ASSERT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 16 * 1024) << "a 100 MB line held in memory";
}

// As Polezo does: a person at a terminal is told what to type, once; a line
// given as an argument, or a pipe, reads no terminal and gets no hint.
TEST(DesignInput, ATerminalGetsAHint)
{
    Child c;
    c.streams.stdinTerminal = true;
    std::string error;
    ASSERT_TRUE(c.start({POLEZO_DESIGN_PATH, "info"}, {}, &error)) << error;
    ASSERT_TRUE(c.write("700 0.9\nExit\n"));
    Output r = finishRun(c);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("polezo-design: type four numbers a line (pole Hz, pole radius, zero Hz, zero radius), then Exit or "
              "Ctrl+D\n",
              r.err);
    EXPECT_EQ(std::vector<std::string>{"line         700 0.899999976 0 0"}, reportedLines(r.out));

    Streams terminal;
    terminal.stdinTerminal = true;
    Output given = runDesign({"response", "700 0.9", "--points", "2"}, "", terminal);
    EXPECT_EQ(0, given.status);
    EXPECT_EQ("", given.err);
}

}  // namespace
