// polezo-design's cascades on real pipes: the higher-order designs, one
// command's cascade read by the next, lines for Polezo, eq, import and
// export round trips, and the refusals with their statuses.
#include "harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int countLines(const std::string &s)
{
    return (int)std::count(s.begin(), s.end(), '\n');
}

std::string fileWith(const std::string &name, const std::string &text)
{
    std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/polezo_e2e_" +
                       std::to_string(getpid()) + "_" + name;
    std::ofstream(path) << text;
    return path;
}

// The cascade a design prints is read by the next command: two rows of sos
// for an order-4 Butterworth, a line for Polezo a section.
TEST(DesignCascade, ADesignsCascadeIsOneFilterToTheNextCommand)
{
    Output d = runDesign({"butter", "4", "1000", "--fs", "48000"});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out.substr(0, 29), "polezo-cascade 1\nrate 48000\ng");
    Output sos = runDesign({"export", "--format", "sos"}, d.out);
    EXPECT_EQ(sos.status, 0) << sos.err;
    EXPECT_TRUE(std::regex_match(sos.out, std::regex("1\\.555[0-9e.-]+ 3\\.11[0-9e.-]+ 1\\.555[0-9e.-]+ 1 -1\\.7695[0-9]* "
                                                      "0\\.7847[0-9]*\n1 2 1 1 -1\\.8885[0-9]* 0\\.9048[0-9]*\n")))
        << sos.out;
    Output lines = runDesign({"lines"}, d.out);
    EXPECT_EQ(lines.status, 0) << lines.err;
    // 384.559 Hz at 48 kHz is 353.31 Hz on the line, at the viewer's 44100.
    EXPECT_TRUE(std::regex_match(lines.out, std::regex("353\\.31[0-9]* 0\\.88587[0-9]* 22050 1\n849\\.52[0-9]* "
                                                        "0\\.95123[0-9]* 22050 1\n")))
        << lines.out;
    Output info = runDesign({"info"}, d.out);
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("cascade of 2 sections at 48000 Hz, order 4"), std::string::npos) << info.out;
    // The step settles at the gain at 0 Hz, 1 for a low-pass.
    Output step = runDesign({"step", "--samples", "4000"}, d.out);
    EXPECT_EQ(step.status, 0);
    std::string last = step.out.substr(step.out.rfind('\n', step.out.size() - 2) + 1);
    EXPECT_NEAR(strtod(last.substr(last.find(',') + 1).c_str(), nullptr), 1, 1e-9) << last;
    Output response = runDesign({"response", "--points", "3", "--sections"}, d.out);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.out.substr(0, response.out.find('\n')), "hz,db,phase_deg,group_delay_samples,db_1,db_2");
    EXPECT_EQ(countLines(response.out), 4);
}

// An odd order's first-order section is no line: said, and the status 1.
TEST(DesignCascade, LinesSaysWhatTheViewerCannotShow)
{
    Output d = runDesign({"butter", "3", "1000"});
    Output lines = runDesign({"lines"}, d.out);
    EXPECT_EQ(lines.status, 1);
    EXPECT_EQ(countLines(lines.out), 1);
    EXPECT_NE(lines.err.find("section 1 is not a line: its poles are two different real numbers; the viewer draws "
                             "pole and zero pairs and cannot show it"),
              std::string::npos)
        << lines.err;
}

TEST(DesignCascade, EqChainsCookbookSections)
{
    Output eq = runDesign({"eq", "lowshelf 100 --gain 3", "peak 1000 --q 2 --gain -6", "highshelf 8000 --gain 2"});
    ASSERT_EQ(eq.status, 0) << eq.err;
    EXPECT_EQ(countLines(eq.out), 4 + 3);
    // The peak section alone is the cookbook design's own coefficients.
    Output peak = runDesign({"peak", "1000", "--q", "2", "--gain", "-6", "--export", "sos"});
    std::string row = peak.out.substr(0, peak.out.find('\n'));
    Output sos = runDesign({"export", "--format", "sos"}, eq.out);
    EXPECT_NE(sos.out.find("\n" + row + "\n"), std::string::npos) << sos.out << " against " << row;
    Output bad = runDesign({"eq", "butter 4 1000"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("a section is a cookbook design"), std::string::npos) << bad.err;
}

// export then import is the same text again, in every format import reads.
TEST(DesignCascade, ImportOfAnExportIsTheExport)
{
    Output d = runDesign({"ellip", "5", "2000", "--ripple", "0.5", "--stop", "60", "--fs", "96000"});
    ASSERT_EQ(d.status, 0) << d.err;
    struct Case {
        const char *format, *from;
    } cases[] = {{"sos", "sos"}, {"csv", "sos"}, {"json", "json"}, {"eqapo", "eqapo"}};
    for (const Case &k : cases) {
        Output first = runDesign({"export", "--format", k.format}, d.out);
        ASSERT_EQ(first.status, 0) << first.err;
        Output back = runDesign({"import", "--from", k.from, "--fs", "96000"}, first.out);
        ASSERT_EQ(back.status, 0) << k.format << ": " << back.err;
        Output again = runDesign({"export", "--format", k.format}, back.out);
        EXPECT_EQ(again.out, first.out) << k.format;
    }
}

TEST(DesignCascade, RefusalsAndTheirStatuses)
{
    std::string bad = fileWith("bad.txt", "polezo-cascade 1\nrate 48000\n1 2 1 1 -0.5\n");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        const char *err;
    } cases[] = {
        {{"butter", "25", "1000"}, "", 2, "ORDER: 25 is outside 1 to 24"},
        {{"butter", "0", "1000"}, "", 2, "ORDER: 0 is outside 1 to 24"},
        {{"lr", "3", "1000"}, "", 2, "must be even, from 2 to 24"},
        {{"butter", "4", "1000", "--type", "bandpass"}, "", 2, "a bandpass takes F0 and F1"},
        {{"butter", "4", "2000", "1000", "--type", "bandpass"}, "", 1, "0 < F0 < F1 < 22050 Hz"},
        {{"butter", "4", "30000"}, "", 1, "between 0 and 22050 Hz"},
        {{"cheby1", "4", "1000", "--ripple", "0"}, "", 1, "ripple must be above 0 dB"},
        {{"cheby2", "4", "1000"}, "", 2, "cheby2 needs --stop DB"},
        {{"lines", bad}, "", 1, "bad.txt:3: a section is six finite numbers"},
        {{"export", "--format", "sos"}, "polezo-cascade 1\n1 0 0 1 0 0\n", 1, "standard input: no \"rate\" line"},
        {{"import", "--from", "eqapo"}, "Filter 1: ON PK Fc 100 Hz\n", 1, "standard input:1: PK needs Gain"},
        {{"import", "--from", "xml"}, "", 2, "--from: \"xml\" is none of sos, json or eqapo"},
    };
    for (const Case &k : cases) {
        Output o = runDesign(k.args, k.input);
        EXPECT_EQ(o.status, k.status) << k.args[0] << " " << k.err;
        EXPECT_NE(o.err.find(k.err), std::string::npos) << o.err;
        if (k.status) {
            EXPECT_EQ(o.out, "") << k.err;
        }
    }
    remove(bad.c_str());
}

// Plain lines keep their meaning: a blank line between two is nothing.
TEST(DesignCascade, PlainLinesStayPlainLines)
{
    Output o = runDesign({"export", "--format", "sos"}, "1000 0.9 0 0\n\n2000 0.5 0 0\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(countLines(o.out), 2) << o.out;
    Output c = runDesign({"lines"}, "1000 0.9 0 0\n\n");
    EXPECT_EQ(c.out, "1000 0.899999976 0 0\n");
    EXPECT_EQ(c.status, 0);
}

// What was read ahead to look for a cascade's header is read again as the
// start of the plain lines, whatever its length: a first line that ends
// before, at or past the 64 bytes looked at, one that is a comment, one
// that never ends, one past the viewer's 1023 characters. Through standard
// input and through a file alike.
TEST(DesignCascade, TheFirstLineLookedAtReadsAsEver)
{
    const std::string line = "1000 0.9 4000 0.5";
    const std::string want = runDesign({"export", line, "--format", "sos"}).out;
    ASSERT_FALSE(want.empty());
    auto padded = [&](size_t length) { return line + std::string(length - line.size() - 1, ' ') + "\n"; };
    const std::vector<std::string> inputs = {
        padded(63), padded(64), padded(65), padded(200), line, std::string(60, ' ') + line + "\n",
        "/ " + std::string(100, 'x') + "\n" + line + "\n",
        "\n" + line + "\n",
        // The second line's numbers fall past the first 1023 characters: only
        // the first counts, as in the viewer.
        line + std::string(1100, ' ') + "9 9 9 9\n",
    };
    ScratchDir dir;
    ASSERT_TRUE(dir.made());
    for (size_t k = 0; k < inputs.size(); k++) {
        Output o = runDesign({"export", "--format", "sos"}, inputs[k]);
        EXPECT_EQ(0, o.status) << k << o.err;
        EXPECT_EQ(want, o.out) << "input " << k;
        std::ofstream(dir.file("lines.txt")) << inputs[k] + (inputs[k].back() == '\n' ? "" : "\n") + "2000 0.5 0 0\n";
        Output l = runDesign({"lines", dir.file("lines.txt")});
        EXPECT_EQ(0, l.status) << k << l.err;
        EXPECT_EQ("1000 0.899999976 4000 0.5\n2000 0.5 0 0\n", l.out) << "input " << k;
    }
}

}  // namespace

namespace {

// A mono 32-bit float WAV of the samples, written by hand.
void writeWav(const std::string &path, const std::vector<float> &x, int rate)
{
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write((const char *)&v, 4); };
    auto u16 = [&](uint16_t v) { f.write((const char *)&v, 2); };
    uint32_t bytes = (uint32_t)(x.size() * 4);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(3);
    u16(1);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(32);
    f.write("data", 4);
    u32(bytes);
    f.write((const char *)x.data(), bytes);
}

// The float samples of a WAV's data chunk, whatever chunks come before it.
std::vector<float> readWav(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    for (size_t at = 12; at + 8 <= all.size();) {
        uint32_t size;
        memcpy(&size, all.data() + at + 4, 4);
        if (all.compare(at, 4, "data") == 0) {
            out.resize(std::min<size_t>(size, all.size() - at - 8) / 4);
            memcpy(out.data(), all.data() + at + 8, out.size() * 4);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

}  // namespace

// A sound file through a cascade: the output is the chain's difference
// equation, in long double here, to float rounding; a chain that is not
// stable is not run, and no file is left.
TEST(DesignCascade, FilterRunsAFileThroughTheChain)
{
    Output d = runDesign({"cheby1", "5", "3000", "--ripple", "1", "--fs", "44100"});
    ASSERT_EQ(d.status, 0);
    std::string cascade = fileWith("chain.txt", d.out), in = fileWith("in.wav", ""), out = in + ".out.wav";
    std::vector<float> x(20000);
    unsigned seed = 27;
    for (float &v : x) {
        seed = seed * 1103515245 + 12345;
        v = (float)(((seed >> 8) & 0xffff) / 65536.0 - 0.5);
    }
    writeWav(in, x, 44100);
    Output f = runDesign({"filter", "--cascade", cascade, in, out});
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
    std::vector<float> y = readWav(out);
    ASSERT_EQ(y.size(), x.size());
    // The chain from its own text, run in long double.
    std::istringstream text(d.out);
    std::string line;
    long double gain = 1, s[8][6];
    int n = 0;
    while (std::getline(text, line)) {
        if (line.rfind("gain ", 0) == 0)
            gain = strtold(line.c_str() + 5, nullptr);
        else if (!line.empty() && (isdigit((unsigned char)line[0]) || line[0] == '-')) {
            std::istringstream row(line);
            for (int j = 0; j < 6; j++)
                row >> s[n][j];
            n++;
        }
    }
    ASSERT_EQ(n, 3);
    long double x1[3] = {}, x2[3] = {}, y1[3] = {}, y2[3] = {};
    double worst = 0;
    for (size_t t = 0; t < x.size(); t++) {
        long double v = gain * x[t];
        for (int i = 0; i < n; i++) {
            long double w = s[i][0] * v + s[i][1] * x1[i] + s[i][2] * x2[i] - s[i][4] * y1[i] - s[i][5] * y2[i];
            x2[i] = x1[i], x1[i] = v, y2[i] = y1[i], y1[i] = w;
            v = w;
        }
        worst = std::max(worst, (double)fabsl(v - y[t]));
    }
    EXPECT_LT(worst, 1e-7);
    remove(out.c_str());

    std::string unstable = fileWith("unstable.txt", "polezo-cascade 1\nrate 44100\n1 0 0 1 -2.1 1.1\n");
    Output u = runDesign({"filter", "--cascade", unstable, in, out});
    EXPECT_EQ(u.status, 1);
    EXPECT_NE(u.err.find("on or outside the unit circle; it is not run"), std::string::npos) << u.err;
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    Output both = runDesign({"filter", "--cascade", cascade, "--raw", in, out});
    EXPECT_EQ(both.status, 2);
    for (const std::string &p : {cascade, in, unstable})
        remove(p.c_str());
}

// A file of cascades with --rate moves from one to the next at that rate,
// each change a straight line over 5 ms: a gain of 1 that falls to 0.5 at
// 0.5 s is the input times that ramp, sample for sample.
TEST(DesignCascade, FilterMovesThroughAFileOfCascades)
{
    std::string one = "polezo-cascade 1\nrate 8000\n1 0 0 1 0 0\n";
    std::string moving = fileWith("moving.txt", one + "polezo-cascade 1\nrate 8000\ngain 0.5\n1 0 0 1 0 0\n");
    std::string in = fileWith("steps.wav", ""), out = in + ".out.wav";
    std::vector<float> x(8000);
    for (size_t i = 0; i < x.size(); i++)
        x[i] = (float)(0.25 + 0.5 * ((i * 7919) % 1000) / 1000.0);
    writeWav(in, x, 8000);
    Output f = runDesign({"filter", "--cascade", moving, "--rate", "2", in, out});
    ASSERT_EQ(f.status, 0) << f.err;
    std::vector<float> y = readWav(out);
    ASSERT_EQ(y.size(), x.size());
    const int due = 4000, ramp = 40;  // 0.5 s and 5 ms at 8000 Hz
    for (size_t n = 0; n < x.size(); n++) {
        double g = n < (size_t)due ? 1 : n >= (size_t)(due + ramp - 1) ? 0.5 : 1 - 0.5 * (n - due + 1) / ramp;
        ASSERT_NEAR(y[n], g * x[n], 1e-7) << n;
    }
    remove(out.c_str());

    struct Case {
        std::string text;
        std::vector<std::string> more;
        int status;
        const char *err;
    } cases[] = {
        {one + one, {}, 2, "holds more than one cascade: --rate says how many a second"},
        {one + "polezo-cascade 1\nrate 8000\n1 0 0 1 0 0\n1 0 0 1 0 0\n", {"--rate", "4"}, 1,
         "cascade 2 has 2 sections, not the 1 of the first"},
        {one + "polezo-cascade 1\nrate 8000\n1 0 0 1 0 1.5\n", {"--rate", "4"}, 1,
         "cascade 2: a section's poles are on or outside the unit circle"},
        {one + "polezo-cascade 1\nrate 8000\n1 0 0 1 0\n", {"--rate", "4"}, 1, "moving.txt:6: a section is six"},
    };
    for (const Case &k : cases) {
        std::ofstream(moving) << k.text;
        std::vector<std::string> args = {"filter", "--cascade", moving};
        args.insert(args.end(), k.more.begin(), k.more.end());
        args.push_back(in);
        args.push_back(out);
        Output r = runDesign(args);
        EXPECT_EQ(r.status, k.status) << k.err << ": " << r.err;
        EXPECT_NE(r.err.find(k.err), std::string::npos) << r.err;
        EXPECT_NE(access(out.c_str(), F_OK), 0) << k.err;
    }
    remove(moving.c_str());
    remove(in.c_str());
}
