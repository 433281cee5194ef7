// The cascade's text format: what is written reads back bit for bit, and a
// file that does not read is refused with its line and reason.
#include "cascade_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

static FILE *fileOf(const std::string &text)
{
    FILE *f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    return f;
}

static int readText(const std::string &text, Cascade *c, int *line, std::string *why)
{
    FILE *f = fileOf(text);
    char buf[256] = "";
    int ok = readCascade(f, c, line, buf, sizeof buf);
    fclose(f);
    *why = buf;
    return ok;
}

static void expectSame(const Cascade &x, const Cascade &y)
{
    ASSERT_EQ(x.count, y.count);
    EXPECT_EQ(memcmp(&x.gain, &y.gain, sizeof x.gain), 0);
    EXPECT_EQ(memcmp(&x.fs, &y.fs, sizeof x.fs), 0);
    for (int i = 0; i < x.count; i++)
        EXPECT_EQ(memcmp(&x.sections[i], &y.sections[i], sizeof x.sections[i]), 0) << "section " << i + 1;
}

TEST(CascadeText, EveryNumberReadsBackBitForBit)
{
    std::mt19937_64 rng(27);
    std::uniform_int_distribution<uint64_t> bits;
    for (int trial = 0; trial < 200; trial++) {
        Cascade c;
        memset(&c, 0, sizeof c);
        c.count = 1 + trial % kCascadeMaxSections;
        auto any = [&]() {
            // Any finite double, subnormals and negative zero among them.
            for (;;) {
                uint64_t u = bits(rng);
                double d;
                memcpy(&d, &u, sizeof d);
                if (std::isfinite(d))
                    return d;
            }
        };
        c.gain = any();
        c.fs = 1 + fmod(fabs(any()), 383999);
        for (int i = 0; i < c.count; i++) {
            CascadeSection &s = c.sections[i];
            s.b[0] = any(), s.b[1] = any(), s.b[2] = any();
            s.a[0] = 1, s.a[1] = any(), s.a[2] = any();
        }
        std::string text;
        formatCascade(c, &text);
        Cascade back;
        int line;
        std::string why;
        ASSERT_TRUE(readText(text, &back, &line, &why)) << why << " at line " << line;
        expectSame(c, back);
    }
}

TEST(CascadeText, CommentsBlankLinesAndTheOptionalGain)
{
    Cascade c;
    int line;
    std::string why;
    ASSERT_TRUE(readText("polezo-cascade 1   # a band of two\n"
                         "\n"
                         "# made by hand\n"
                         "rate 48000\n"
                         "  1 0 -1 1 -1.5 0.9   # the first\n"
                         "\n"
                         "\t0.5 0.5 0 1 -0.25 0\n",
                         &c, &line, &why))
        << why;
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.gain, 1.0);
    EXPECT_EQ(c.fs, 48000.0);
    EXPECT_EQ(c.sections[1].b[1], 0.5);
    EXPECT_EQ(c.sections[1].a[1], -0.25);
}

TEST(CascadeText, BadFilesNameTheLineAndTheReason)
{
    std::string more = "polezo-cascade 1\nrate 44100\n";
    for (int i = 0; i <= kCascadeMaxSections; i++)
        more += "1 0 0 1 0 0\n";
    struct Case {
        std::string text;
        int line;
        const char *reason;
    } cases[] = {
        {"", 0, "empty"},
        {"1000 0.9 0 0\n", 1, "begins with the line \"polezo-cascade 1\""},
        {"polezo-cascade 2\nrate 1\n1 0 0 1 0 0\n", 1, "begins with"},
        {"polezo-cascade 1\n1 0 0 1 0 0\n", 0, "no \"rate\""},
        {"polezo-cascade 1\nrate 44100\n", 0, "no sections"},
        {"polezo-cascade 1\nrate 44100\nrate 48000\n", 3, "a second \"rate\""},
        {"polezo-cascade 1\nrate 0\n", 2, "from 1 to 384000 Hz"},
        {"polezo-cascade 1\nrate -48000\n", 2, "from 1 to 384000 Hz"},
        {"polezo-cascade 1\nrate 768000\n", 2, "from 1 to 384000 Hz"},
        {"polezo-cascade 1\nrate fast\n", 2, "\"rate\" takes one finite number"},
        {"polezo-cascade 1\ngain 1 2\n", 2, "more after it"},
        {"polezo-cascade 1\ngain inf\n", 2, "finite"},
        {"polezo-cascade 1\nrate 1\ngain 2\ngain 2\n", 4, "a second \"gain\""},
        {"polezo-cascade 1\nrate 1\n1 2 1 1 0.5\n", 3, "this line has 5"},
        {"polezo-cascade 1\nrate 1\n1 2 1 1 0.5 0.25 7\n", 3, "has more"},
        {"polezo-cascade 1\nrate 1\n1 2 1 2 0.5 0.25\n", 3, "a0 is 2"},
        {"polezo-cascade 1\nrate 1\n1 2 nan 1 0.5 0.25\n", 3, "six finite numbers"},
        {"polezo-cascade 1\nrate 1\n1,2,1,1,0.5,0.25\n", 3, "six finite numbers"},
        {"polezo-cascade 1\nrate 1\n1 2 1 1 0.5 1e999\n", 3, "six finite numbers"},
        {"polezo-cascade 1\nrate 1\nsection 1 2 1 1 0.5 0.25\n", 3, "\"section\" is not a line of a cascade"},
        {more, 2 + kCascadeMaxSections + 1, "more than 64 sections"},
        {"polezo-cascade 1\nrate 1\n" + std::string(5000, '1') + "\n", 3, "longer than"},
        {std::string("polezo-cascade 1\nrate 1\n1 0 0 1 0 0\0 1\n", 36), 3, "NUL"},
    };
    for (const Case &k : cases) {
        Cascade c;
        int line = -1;
        std::string why;
        EXPECT_FALSE(readText(k.text, &c, &line, &why)) << k.text.substr(0, 80);
        EXPECT_EQ(line, k.line) << k.text.substr(0, 80);
        EXPECT_NE(why.find(k.reason), std::string::npos) << why;
    }
}

TEST(CascadeText, TheHeaderTellsACascadeFromPlainLines)
{
    EXPECT_TRUE(isCascadeHeader("polezo-cascade 1"));
    EXPECT_TRUE(isCascadeHeader("polezo-cascade 1  # a comment"));
    EXPECT_TRUE(isCascadeHeader("  polezo-cascade 1\r"));
    EXPECT_FALSE(isCascadeHeader("polezo-cascade 10"));
    EXPECT_FALSE(isCascadeHeader("polezo-cascade"));
    EXPECT_FALSE(isCascadeHeader("1000 0.99 0 0"));
    EXPECT_FALSE(isCascadeHeader("/polezo-cascade 1"));
}
