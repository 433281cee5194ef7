// The examples as a user meets them: every examples/*.txt fed to the real
// Polezo as `Polezo < file` must end on the picture of its last parameter
// line and pass its "/" lines through; the Python driver must run to its end.
#include "harness.h"
#include "scene.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sys/wait.h>

namespace {

const std::string kExamples = POLEZO_EXAMPLES_DIR;

std::vector<std::string> lineFiles()
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(kExamples.c_str())) {
        while (dirent *e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Expected {
    Params shows = {0, 0, 0, 0};
    std::string passedThrough;  // the "/" lines, in order
};

// What the file must do, read the way the line protocol reads it: "/" lines
// come back, each other line sets the numbers it starts with.
Expected expectedFrom(const std::string &path)
{
    Expected ex;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '/') {
            ex.passedThrough += line + "\n";
            continue;
        }
        float v[4] = {ex.shows.poleFreq, ex.shows.poleRadius, ex.shows.zeroFreq, ex.shows.zeroRadius};
        sscanf(line.c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
        ex.shows = {v[0], v[1], v[2], v[3]};
    }
    return ex;
}

class LineFileTest : public testing::TestWithParam<std::string> {};

TEST_P(LineFileTest, EndsOnItsLastLinesPicture)
{
    const std::string path = kExamples + "/" + GetParam();
    Expected ex = expectedFrom(path);

    PolezoRun run;
    run.polezo.streams.stdinFile = path;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    ASSERT_TRUE(run.launchAndWaitForWindow({}, &error)) << error;
    Image image;
    std::vector<std::string> wrong =
        awaitPicture(run.x, run.window, expectedScene(ex.shows), Deadline(kRedrawMs), &image);
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
    run.polezo.waitForStdout(ex.passedThrough.size(), Deadline(kRedrawMs));
    EXPECT_EQ(ex.passedThrough, run.polezo.out());

    run.x.sendKey(run.window, XK_Escape);
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "Escape did not end it";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_EQ("", run.polezo.err());
}

INSTANTIATE_TEST_SUITE_P(Examples, LineFileTest, testing::ValuesIn(lineFiles()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char &c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

TEST(PythonDriverTest, RunsToTheEndWithStatusZero)
{
    PolezoRun run;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    Child driver;
    ASSERT_TRUE(driver.start({"/usr/bin/env", "python3", kExamples + "/drive_polezo.py", "--polezo", gPolezoPath,
                              "--pause", "0"},
                             {"DISPLAY=" + run.server.display(), "LIBGL_ALWAYS_SOFTWARE=1"}, &error))
        << error;
    int status = -1;
    ASSERT_TRUE(driver.waitExit(Deadline(kStartMs + 12 * kRedrawMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status) << "\n" << driver.err();
    EXPECT_NE(std::string::npos, driver.out().find("step 12: poles at 4000 Hz, radius 0.99\n")) << driver.out();
    EXPECT_NE(std::string::npos, driver.out().find("Polezo ended with status 0\n")) << driver.out();
    EXPECT_TRUE(run.x.viewableTopLevels().empty()) << "the window outlived Exit";
}

}  // namespace
