// What polezo-design writes, piped into the real Polezo on a private Xvfb:
// the window must show the picture of that line.
#include "harness.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace {

// The last line polezo-design prints for args, as Polezo would read it.
Params lastLine(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {POLEZO_DESIGN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    Child c;
    std::string error, none;
    EXPECT_TRUE(c.start(argv, {}, &error, &none)) << error;
    int status = 0;
    EXPECT_TRUE(c.waitExit(Deadline(kExitMs), &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.err();
    std::string out = c.out(), last;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        last = line;
    Params p = {0, 0, 0, 0};
    EXPECT_EQ(4, sscanf(last.c_str(), "%f %f %f %f", &p.poleFreq, &p.poleRadius, &p.zeroFreq, &p.zeroRadius))
        << out;
    return p;
}

// `polezo-design ARGS | Polezo` through a real pipe: bash execs Polezo in
// its own place, so the child the harness started and will stop is Polezo.
void showPiped(PolezoRun &run, const std::vector<std::string> &args)
{
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    std::string command = "exec \"$0\" < <(exec \"$1\"";
    for (size_t i = 0; i < args.size(); i++)
        command += " \"${" + std::to_string(i + 2) + "}\"";
    command += ")";
    std::vector<std::string> argv = {"/bin/bash", "-c", command, gPolezoPath, POLEZO_DESIGN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"DISPLAY=" + run.server.display(), "LIBGL_ALWAYS_SOFTWARE=1",
                                    "GALLIUM_DRIVER=llvmpipe"};
    ASSERT_TRUE(run.polezo.start(argv, env, &error)) << error;
    Deadline deadline(kStartMs);
    while (!(run.window = run.x.waitForWindow(Deadline(100)))) {
        run.polezo.pump(0);
        ASSERT_TRUE(run.polezo.running()) << "Polezo ended; stderr: " << run.polezo.err();
        ASSERT_FALSE(deadline.passed()) << "no window";
    }
}

struct ViewCase {
    const char *name;
    std::vector<std::string> args;
};

void PrintTo(const ViewCase &c, std::ostream *os)
{
    *os << c.name;
}

const ViewCase kViewCases[] = {
    {"Notch", {"notch", "60", "--q", "30"}},
    {"ResonantLowpass", {"lowpass", "3000", "--q", "4"}},
    {"Bandpass", {"bandpass", "5000", "--bw", "800"}},
    {"Sweep", {"sweep", "100 0.99 0 0", "8000 0.95 3000 0.9", "--seconds", "0.5"}},
};

class DesignViewTest : public testing::TestWithParam<ViewCase> {};

TEST_P(DesignViewTest, PolezoShowsThePictureOfTheLine)
{
    Params want = lastLine(GetParam().args);
    PolezoRun run;
    ASSERT_NO_FATAL_FAILURE(showPiped(run, GetParam().args));
    Image image;
    // The sweep ends half a second in; the whole run is well inside this.
    std::vector<std::string> wrong =
        awaitPicture(run.x, run.window, expectedScene(want), Deadline(kRedrawMs + 1000), &image);
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
    EXPECT_TRUE(run.polezo.running());
    EXPECT_EQ("", run.polezo.err());
}

INSTANTIATE_TEST_SUITE_P(Piped, DesignViewTest, testing::ValuesIn(kViewCases),
                         [](const testing::TestParamInfo<ViewCase> &info) { return info.param.name; });

}  // namespace
