// The line protocol as the reader sees it, fed through real files and pipes:
// what each input does to the parameters, to standard output and to the
// redraws asked for.
#include "fake_handoff.h"
#include "pipe_reader.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct Outcome {
    int result;          // readLines: 1 after "Exit", 0 at the end of input
    std::string output;  // what reached standard output
};

std::string slurp(FILE *f)
{
    std::string text;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

Outcome readFromFile(const std::string &input)
{
    clearHandoffs();
    FILE *in = tmpfile();
    FILE *out = tmpfile();
    fwrite(input.data(), 1, input.size(), in);
    rewind(in);
    Outcome o;
    o.result = readLines(in, out);
    o.output = slurp(out);
    fclose(in);
    fclose(out);
    return o;
}

const std::string kDone = "Done ZPlaning!!\n";

struct Case {
    const char *name;
    std::string input;
    std::string output;
    int exits;
    std::vector<ParamSet> redraws;  // one entry per redraw asked for
};

std::string repeat(char c, int n)
{
    return std::string(n, c);
}

// A parameter line of exactly `length` characters before its newline.
std::string paddedParameters(const std::string &numbers, int length)
{
    return numbers + repeat(' ', length - (int)numbers.size()) + "\n";
}

// Exactly one read's worth (1023 characters, no newline) that begins with text.
std::string piece(const std::string &text)
{
    return text + repeat(' ', kSlotSize - 1 - (int)text.size());
}

std::string passLine(int length)
{
    std::string text = "/";
    for (int i = 1; i < length; i++)
        text += (char)('a' + i % 26);
    return text + "\n";
}

}  // namespace

TEST(LineProtocol, TableOfLines)
{
    const ParamSet none = {0, 0, 0, 0};
    const Case cases[] = {
        {"Exit", "Exit\n", kDone, 1, {}},
        {"Exit now", "Exit now\n", kDone, 1, {}},
        {"Exited", "Exited\n", kDone, 1, {}},
        {"Exit without newline", "Exit", kDone, 1, {}},
        {"nothing read after Exit", "Exit\n5 5\n/late\n", kDone, 1, {}},
        {"Exi is a parameter line", "Exi\n", "", 0, {none}},
        {"Exile is a parameter line", "Exile\n", "", 0, {none}},
        {"lower-case exit", "exit\n", "", 0, {none}},
        {"Exit after a space", " Exit\n", "", 0, {none}},
        {"pass-through", "/ note\n", "/ note\n", 0, {}},
        {"pass-through after a space", " / note\n", "", 0, {none}},
        {"pass-through keeps NUL bytes", std::string("/a\0b\n", 5), std::string("/a\0b\n", 5), 0, {}},
        {"pass-through in order before the farewell", "/a\n/b\nExit\n", "/a\n/b\n" + kDone, 1, {}},
        {"two numbers", "100 0.5\n", "", 0, {{100, 0.5f, 0, 0}}},
        {"stops at the first field that fails", "1 2 x 4\n", "", 0, {{1, 2, 0, 0}}},
        {"numbers need no blanks", "1-2\n", "", 0, {{1, -2, 0, 0}}},
        {"blank line still redraws", "\n", "", 0, {none}},
        {"fixed zeros", "0 0 -1 -1\n", "", 0, {{0, 0, -1, -1}}},
        {"later fields keep their values", "5 6 7 8\n100 0.5\n", "", 0,
         {{5, 6, 7, 8}, {100, 0.5f, 7, 8}}},
        {"last line without newline", "3 4", "", 0, {{3, 4, 0, 0}}},
        {"empty input", "", "", 0, {}},
        {"1022 characters", paddedParameters("7 8", 1022) + "9\n", "", 0, {{7, 8, 0, 0}, {9, 8, 0, 0}}},
        {"1023 characters are one line", paddedParameters("7 8", 1023) + "9\n", "", 0,
         {{7, 8, 0, 0}, {9, 8, 0, 0}}},
        {"1024 characters", paddedParameters("7 8", 1024) + "9\n", "", 0, {{7, 8, 0, 0}, {9, 8, 0, 0}}},
        {"3000 characters", paddedParameters("7 8", 3000) + "9\n", "", 0, {{7, 8, 0, 0}, {9, 8, 0, 0}}},
        {"the rest of a long line is not a line",
         piece("7") + piece("Exit") + piece("/x") + "3 3 3 3\n" + "9\n", "", 0,
         {{7, 0, 0, 0}, {9, 0, 0, 0}}},
        {"the rest of a long pass-through is not a line", piece("/a") + piece("Exit") + "1\n",
         piece("/a") + piece("Exit") + "1\n", 0, {}},
        {"a long line is parsed from its first 1023 characters", repeat(' ', 1022) + "1 2 3 4\n", "", 0,
         {{1, 0, 0, 0}}},
        {"numbers past the first 1023 characters are dropped", repeat(' ', 1023) + "1 2 3 4\n", "", 0,
         {none}},
        {"1023-character pass-through", passLine(1023), passLine(1023), 0, {}},
        {"3000-character pass-through", passLine(3000) + "/b\n", passLine(3000) + "/b\n", 0, {}},
        {"long pass-through then Exit", passLine(2000) + "Exit\n", passLine(2000) + kDone, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = readFromFile(c.input);
        EXPECT_EQ(o.result, c.exits);
        EXPECT_EQ(handedExits, c.exits);
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(handedParams, c.redraws);
    }
}

TEST(LineProtocol, NanAndInfinityPassAsTheyAre)
{
    readFromFile("nan inf -inf 1e999\n");
    ASSERT_EQ(handedParams.size(), 1u);
    EXPECT_TRUE(std::isnan(handedParams[0][0]));
    EXPECT_EQ(handedParams[0][1], INFINITY);
    EXPECT_EQ(handedParams[0][2], -INFINITY);
    EXPECT_EQ(handedParams[0][3], INFINITY);
}

TEST(LineProtocol, MoreLinesThanRingSlotsWrapUnnoticed)
{
    std::string input;
    for (int i = 0; i < 3 * kRingSlots + 5; i++)
        input += std::to_string(i) + " 0.5\n/" + std::to_string(i) + "\n";
    Outcome o = readFromFile(input + "Exit\n");
    ASSERT_EQ(handedParams.size(), (size_t)(3 * kRingSlots + 5));
    for (size_t i = 0; i < handedParams.size(); i++)
        ASSERT_EQ(handedParams[i][0], (float)i);
    EXPECT_EQ(o.output.substr(0, 6), "/0\n/1\n");
    EXPECT_EQ(o.output.substr(o.output.size() - kDone.size() - 5), "/196\n" + kDone);
}

TEST(LineProtocol, LinesFromAPipeAreHandledAsTheyArrive)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE *in = fdopen(fds[0], "r");
    setbuf(in, NULL);  // as the program reads standard input
    FILE *out = tmpfile();
    clearHandoffs();

    // The writer waits for each line to be handled before sending the next,
    // so the reader must not be waiting for more input to act on one. A line
    // still unhandled after seconds never will be: the writer stops there,
    // and the end of input lets the reader go.
    const char *lines[] = {"440 0.99\n", "/ tick\n", "880\n"};
    int outFd = fileno(out);
    // Handled means its redraw was asked for, or the note is on standard output.
    auto handled = [&](int k) {
        struct stat written;
        if (k == 1)
            return fstat(outFd, &written) == 0 && written.st_size == (off_t)strlen(lines[1]);
        return handedCount == (k == 0 ? 1 : 2);
    };
    int late = -1;
    std::thread writer([&] {
        for (int k = 0; k < 3 && late < 0; k++) {
            if (write(fds[1], lines[k], strlen(lines[k])) < 0)
                break;
            for (int waitedMs = 0; !handled(k) && late < 0; waitedMs++) {
                if (waitedMs == 5000)
                    late = k;
                usleep(1000);
            }
        }
        close(fds[1]);
    });
    int result = readLines(in, out);
    writer.join();
    EXPECT_EQ(late, -1) << "not handled until more input came: " << (late >= 0 ? lines[late] : "");
    EXPECT_EQ(result, 0);
    std::vector<ParamSet> expected = {{440, 0.99f, 0, 0}, {880, 0.99f, 0, 0}};
    EXPECT_EQ(handedParams, expected);
    EXPECT_EQ(slurp(out), "/ tick\n");
    fclose(in);
    fclose(out);
}
