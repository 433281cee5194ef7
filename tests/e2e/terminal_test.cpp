// A person who starts Polezo at a terminal is told what to type; a program
// that pipes to it, or a file redirected into it, gets no such line.
#include "harness.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Compared whole with standard error, so any change of wording in the program must be made here
// too.
const char *const kHint =
    "Polezo: type four numbers a line (pole Hz, pole radius, zero Hz, zero radius), "
    "\"/\" lines to copy to standard output, or Exit\n";

// The underscore keeps clear of FILE from stdio.
enum Source { PIPE, FILE_, TERMINAL };

struct SourceCase {
    const char *name;
    Source source;
    const char *err;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in SourceCase's namespace.
void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

// The names become test name suffixes, so they must be unique and hold no spaces or dashes.
const SourceCase kSources[] = {
    {"Pipe", PIPE, ""},
    {"File", FILE_, ""},
    {"Terminal", TERMINAL, kHint},
};

class StandardInputTest : public testing::TestWithParam<SourceCase> {
protected:
    // Runs after a failed ASSERT too, so the temporary file goes either way.
    void TearDown() override
    {
        if (!file.empty())
            unlink(file.c_str());
    }
    std::string file;
};

TEST_P(StandardInputTest, HintOnlyOnATerminal)
{
    const std::string line = "500 0.9 3000 0.8\n";
    PolezoRun run;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    if (GetParam().source == FILE_) {
        // An array, not a pointer to a literal, because mkstemp writes the chosen name into it.
        char name[] = "/tmp/polezo-input-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        // Noted before the write is checked, so TearDown removes the file even if that fails.
        file = name;
        ASSERT_EQ((ssize_t)line.size(), write(fd, line.data(), line.size()));
        close(fd);
        run.polezo.streams.stdinFile = file;
    }
    run.polezo.streams.stdinTerminal = GetParam().source == TERMINAL;
    ASSERT_TRUE(run.launchAndWaitForWindow({}, &error)) << error;
    // The file already holds the line.
    if (GetParam().source != FILE_) {
        ASSERT_TRUE(run.polezo.write(line));
    }

    // Whatever the source, the line is read and drawn.
    Image image;
    std::vector<std::string> wrong =
        awaitPicture(run.x, run.window, expectedScene({500, 0.9f, 3000, 0.8f}), Deadline(kRedrawMs), &image);
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
    run.polezo.pump(100);
    EXPECT_EQ(GetParam().err, run.polezo.err());
    // The file's input has ended after one line, and that must not end the program.
    EXPECT_TRUE(run.polezo.running());
}

INSTANTIATE_TEST_SUITE_P(Sources, StandardInputTest, testing::ValuesIn(kSources),
                         [](const testing::TestParamInfo<SourceCase> &info) { return info.param.name; });

}  // namespace
