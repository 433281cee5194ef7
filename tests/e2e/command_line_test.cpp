// A command line Polezo does not take, a request for help or the version, a
// scale that gives no usable window: one line on standard output, and no
// window at all.
#include "harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

struct UsageCase {
    const char *name;
    std::vector<std::string> args;
    int status;  // a help request is no error
    const char *out;
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.name;
}

const char *const kUsage = "useage: Polezo [-s scale]\n";

const UsageCase kUsageCases[] = {
    {"UnknownOption", {"-x"}, 2, kUsage},
    {"HelpRequest", {"--help"}, 0, kUsage},
    {"VersionRequest", {"--version"}, 0, "Polezo " POLEZO_VERSION "\n"},
    {"ZeroScale", {"-s", "0"}, 2, kUsage},
    {"ScaleNotANumber", {"-s", "abc"}, 2, kUsage},
    {"NaNScale", {"-s", "nan"}, 2, kUsage},
    {"NegativeScale", {"-s", "-1"}, 2, kUsage},
    {"SideUnderAPixel", {"-s", "0.005"}, 2, kUsage},
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, PrintsUsageAndOpensNoWindow)
{
    PolezoRun run;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    run.x.watchRoot();
    int ours = run.x.clientCount();
    ASSERT_GT(ours, 0) << "no X-Resource extension to count clients with";
    ASSERT_TRUE(run.launch(GetParam().args, &error)) << error;

    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == GetParam().status) << describeStatus(status);
    EXPECT_EQ(GetParam().out, run.polezo.out());
    EXPECT_EQ("", run.polezo.err());

    // Requests a client sent just before it left may still be on their way
    // to the server; once its connection is gone from the server, they have
    // been carried out, and their events are ahead of the count's reply.
    ASSERT_TRUE(run.x.waitForClients(ours, Deadline(kExitMs))) << "Polezo's connection is still open";
    EXPECT_FALSE(run.x.createdAny()) << "a window was created";
    EXPECT_TRUE(run.x.viewableTopLevels().empty());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageTest, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase> &info) { return info.param.name; });

// The version line lost to a full disk is a failure, not a 0.
TEST(VersionTest, ToAFullDiskFailsAndSaysSo)
{
    PolezoRun run;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    run.polezo.streams.stdoutFile = "/dev/full";
    ASSERT_TRUE(run.launch({"--version"}, &error)) << error;
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describeStatus(status);
    EXPECT_EQ("Polezo: cannot write to standard output: No space left on device\n", run.polezo.err());
}

// The largest window, of the default's shape: 16384 x 4608, not a square.
TEST(ClampedScaleTest, KeepsTheShape)
{
    PolezoRun run;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    ASSERT_TRUE(run.launchAndWaitForWindow({"-s", "1e9"}, &error)) << error;
    Geometry g;
    ASSERT_TRUE(run.x.geometry(run.window, &g));
    EXPECT_EQ(16384, g.width);
    EXPECT_EQ(4608, g.height);
    EXPECT_TRUE(run.polezo.running());
}

}  // namespace
