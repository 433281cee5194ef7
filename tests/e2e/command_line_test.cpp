// A command line Polezo does not take: the usage line, and no window at all.
#include "harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

struct UsageCase {
    const char *name;
    std::vector<std::string> args;
    int status;  // a help request is no error
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.name;
}

const UsageCase kUsageCases[] = {
    {"UnknownOption", {"-x"}, 2},
    {"HelpRequest", {"--help"}, 0},
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, PrintsUsageAndOpensNoWindow)
{
    PolezoRun run;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    run.x.watchRoot();
    ASSERT_TRUE(run.launch(GetParam().args, &error)) << error;

    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == GetParam().status) << describeStatus(status);
    EXPECT_EQ("useage: Polezo [-s scale]\n", run.polezo.out());

    // Requests a client sent just before it left may still be on their way
    // to the server: give them a moment to land before looking.
    sleepMs(300);
    EXPECT_FALSE(run.x.createdAny()) << "a window was created";
    EXPECT_TRUE(run.x.viewableTopLevels().empty());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageTest, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase> &info) { return info.param.name; });

}  // namespace
