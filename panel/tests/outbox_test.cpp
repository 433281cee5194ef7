// The folding of changes: a line once begun is finished, the newest line
// always goes last, and nothing but whole lines reaches the viewer.
#include "outbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

void put(Outbox *o, const std::string &line)
{
    outboxPut(o, line.data(), (int)line.size());
}

std::string pending(const Outbox *o)
{
    const char *data;
    int n = outboxPending(o, &data);
    return std::string(data, n);
}

TEST(Outbox, EmptyUntilALineIsPut)
{
    Outbox o;
    outboxClear(&o);
    EXPECT_EQ("", pending(&o));
    put(&o, "");
    EXPECT_EQ("", pending(&o));
    put(&o, "1 2 3 4\n");
    EXPECT_EQ("1 2 3 4\n", pending(&o));
    outboxWrote(&o, 8);
    EXPECT_EQ("", pending(&o));
}

TEST(Outbox, ALineNotBegunIsReplaced)
{
    Outbox o;
    outboxClear(&o);
    put(&o, "1 0.5 0 0\n");
    put(&o, "2 0.5 0 0\n");
    put(&o, "3 0.5 0 0\n");
    EXPECT_EQ("3 0.5 0 0\n", pending(&o));
    EXPECT_EQ(2, o.folded);
}

TEST(Outbox, ALineBegunIsFinishedThenTheNewest)
{
    Outbox o;
    outboxClear(&o);
    put(&o, "100 0.9 0 0\n");
    outboxWrote(&o, 4);
    put(&o, "200 0.9 0 0\n");
    put(&o, "300 0.9 0 0\n");
    EXPECT_EQ("0.9 0 0\n", pending(&o));
    outboxWrote(&o, 8);
    EXPECT_EQ("300 0.9 0 0\n", pending(&o));
    EXPECT_EQ(1, o.folded);
    outboxWrote(&o, 12);
    EXPECT_EQ("", pending(&o));
}

TEST(Outbox, ExitAfterAHalfWrittenLine)
{
    Outbox o;
    outboxClear(&o);
    put(&o, "700 0.99 4500 0.9\n");
    outboxWrote(&o, 3);
    put(&o, "Exit\n");
    std::string stream = "700";
    for (std::string p; !(p = pending(&o)).empty(); outboxWrote(&o, (int)p.size()))
        stream += p;
    EXPECT_EQ("700 0.99 4500 0.9\nExit\n", stream);
}

TEST(Outbox, LongLinesAreCut)
{
    Outbox o;
    outboxClear(&o);
    put(&o, std::string(500, 'x'));
    EXPECT_EQ((size_t)kOutLineMax - 1, pending(&o).size());
}

// A slow reader taking random bites while lines keep coming: what it reads
// is whole lines in the order they were put, ending with the last one.
TEST(Outbox, SlowReaderSeesWholeLinesInOrderEndingWithTheLast)
{
    std::mt19937 random(12345);
    for (int round = 0; round < 50; round++) {
        Outbox o;
        outboxClear(&o);
        std::string stream;
        int last = -1;
        for (int i = 0; i < 2000; i++) {
            if (random() % 3 != 0) {
                std::string line = std::to_string(i) + " 0.99 4500 0.9\n";
                put(&o, line);
                last = i;
            }
            std::string p = pending(&o);
            if (!p.empty() && random() % 4 == 0) {
                int bite = 1 + (int)(random() % p.size());
                stream += p.substr(0, bite);
                outboxWrote(&o, bite);
            }
        }
        for (std::string p; !(p = pending(&o)).empty(); outboxWrote(&o, (int)p.size()))
            stream += p;

        ASSERT_FALSE(stream.empty());
        ASSERT_EQ('\n', stream.back());
        int previous = -1;
        size_t start = 0;
        while (start < stream.size()) {
            size_t end = stream.find('\n', start);
            std::string line = stream.substr(start, end - start);
            int n = -1;
            char rest[32];
            ASSERT_EQ(2, sscanf(line.c_str(), "%d %31[^\n]", &n, rest)) << line;
            ASSERT_STREQ("0.99 4500 0.9", rest) << line;
            ASSERT_GT(n, previous) << line;
            previous = n;
            start = end + 1;
        }
        EXPECT_EQ(last, previous);
    }
}

}  // namespace
