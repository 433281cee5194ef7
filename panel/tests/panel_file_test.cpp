// The panel file: written and read back to the bit, refused with the line
// and the reason, and saved whole or not at all where the state directory
// says.
#include "panel_args.h"
#include "panel_file.h"
#include "saved_work.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setText(char *buf, int size, const char *text)
{
    memset(buf, 0, size);
    snprintf(buf, size, "%s", text);
}

// Everything the file holds away from its default, with numbers whose
// decimal forms are long and texts that need escaping.
PanelDocument richDocument()
{
    PanelDocument d;
    defaultPanelDocument(&d, kStartSection);
    Cascade &a = d.a.cascade;
    a.fs = 48000;
    a.gain = 0.1 + 0.2;
    a.count = 3;
    a.sections[0] = {{1, -1.9999999999999998, 1}, {1, -1.8, 0.81}};
    a.sections[1] = {{4.9406564584124654e-324, -0.0, 1e-300}, {1, 0.5, 0}};
    a.sections[2] = {{0.5, 0.5, 0}, {1, -1.0 / 3, 0}};
    setText(d.a.tags[0].kind, kSectionKindSize, "peak");
    setText(d.a.tags[1].kind, kSectionKindSize, "lowpass-2");
    d.a.tags[1].bypassed = 1;
    d.a.tags[2].hasLine = 1;
    d.a.tags[2].line = {1234.5677f, 0.99999994f, -1, -1};
    d.selected = 2;
    d.hasB = 1;
    d.b.cascade = a;
    d.b.cascade.count = 2;
    memset(&d.b.cascade.sections[2], 0, sizeof d.b.cascade.sections[2]);  // unused, as a reader leaves it
    d.b.cascade.gain = -2.5;
    d.b.tags[1].bypassed = 1;
    d.rate = 48000;
    setText(d.design.type, kSectionKindSize, "highshelf");
    d.design.widthIsBandwidth = 1;
    d.design.matched = 1;
    setText(d.design.text[FIELD_F0], kFieldTextSize, "  1e3 ");
    setText(d.design.text[FIELD_WIDTH], kFieldTextSize, "say \"q\" \\ or not");
    setText(d.design.text[FIELD_GAIN], kFieldTextSize, "");
    setText(d.design.text[FIELD_SLOPE], kFieldTextSize, "tab\there # not a comment");
    // Field by field: an aggregate would leave the padding's bytes to chance.
    d.plot.freqZoomed = 1;
    d.plot.freqLo = 55.5;
    d.plot.freqHi = 64.0000000001;
    d.plot.dbFixed = 1;
    d.plot.dbTop = 12.25;
    d.plot.dbBottom = -3.125;
    d.plot.overlay = OVERLAY_DELAY;
    d.plot.sectionAlone = 1;
    setText(d.listen.source, sizeof d.listen.source, "saw");
    d.listen.pitchHz = 220.00000000000003;
    d.listen.levelDb = -7.5;
    d.listen.playB = 1;
    setText(d.listen.sound, kPathTextSize, "/tmp/a \"quoted\"\nnewline\x01.wav \xc3\xa9");
    return d;
}

size_t firstDifference(const PanelDocument &a, const PanelDocument &b)
{
    const unsigned char *p = (const unsigned char *)&a, *q = (const unsigned char *)&b;
    for (size_t i = 0; i < sizeof a; i++)
        if (p[i] != q[i])
            return i;
    return sizeof a;
}

std::string written(const PanelDocument &d)
{
    std::string text;
    formatPanelFile(d, &text);
    return text;
}

TEST(PanelFile, ReadsBackWhatItWrote)
{
    PanelDocument plain;
    defaultPanelDocument(&plain, kStartSection);
    for (const PanelDocument &d : {richDocument(), plain}) {
        std::string text = written(d);
        PanelDocument back;
        int line = -1;
        char why[256] = "";
        ASSERT_TRUE(readPanelText(text, &back, &line, why, sizeof why)) << line << ": " << why << "\n" << text;
        EXPECT_EQ(sizeof d, firstDifference(d, back)) << text;
        EXPECT_EQ(text, written(back));
    }
    // Through a stream as well.
    std::string text = written(richDocument());
    FILE *f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    PanelDocument back;
    int line;
    char why[256];
    ASSERT_TRUE(readPanelFile(f, &back, &line, why, sizeof why)) << why;
    fclose(f);
    PanelDocument d = richDocument();
    EXPECT_EQ(sizeof d, firstDifference(d, back));
}

TEST(PanelFile, TheCascadeInsideIsTheLibrarysOwn)
{
    std::string text = written(richDocument());
    size_t from = text.find("cascade a\n") + 10, to = text.find("end\n", from);
    std::string inner = text.substr(from, to - from);
    EXPECT_EQ(0u, inner.find("polezo-cascade 1\nrate 48000\n")) << inner;
    EXPECT_NE(std::string::npos, text.find("section a 2 lowpass-2 bypassed\n"));
    EXPECT_NE(std::string::npos, text.find("selected 3\n"));
    EXPECT_NE(std::string::npos, text.find("axis log 55.5 64.000000000100002\n"));
}

TEST(PanelFile, ACascadeFileOpensAsAAlone)
{
    const char text[] = "polezo-cascade 1\nrate 96000\ngain 2\n1 2 1 1 -1.5 0.6\n# more\n1 0 0 1 0 0\n";
    PanelDocument d;
    int line;
    char why[256];
    ASSERT_TRUE(readPanelText(text, &d, &line, why, sizeof why)) << why;
    EXPECT_EQ(96000, d.rate);
    EXPECT_EQ(2, d.a.cascade.count);
    EXPECT_EQ(2, d.a.cascade.gain);
    EXPECT_EQ(-1.5, d.a.cascade.sections[0].a[1]);
    EXPECT_EQ(0, d.selected);
    EXPECT_EQ(0, d.hasB);
    EXPECT_STREQ("hand", d.a.tags[1].kind);
}

// The manual page's example is a file the panel reads, as a person pastes it.
TEST(PanelFile, TheManualPagesExampleReads)
{
    FILE *page = fopen(POLEZO_SOURCE_DIR "/man/polezo-panel.5", "r");
    ASSERT_NE(nullptr, page);
    std::string text, line;
    int in = 0, c;
    while ((c = getc(page)) != EOF) {
        if (c != '\n') {
            line += (char)c;
            continue;
        }
        if (line.rfind(".Bd -literal", 0) == 0)
            in = 1;
        else if (line == ".Ed")
            in = 0;
        else if (in)
            text += line + "\n";
        line.clear();
    }
    fclose(page);
    PanelDocument d;
    int at;
    char why[256];
    ASSERT_TRUE(readPanelText(text, &d, &at, why, sizeof why)) << at << ": " << why << "\n" << text;
    EXPECT_EQ(2, d.a.cascade.count);
    EXPECT_TRUE(d.a.tags[1].bypassed);
    EXPECT_TRUE(d.hasB);
    EXPECT_EQ(-18, d.listen.levelDb);
}

struct Refusal {
    const char *name;
    std::string text;
    int line;
    const char *says;
};

const std::string kHead = "polezo-panel 1\n";
const std::string kA = "cascade a\npolezo-cascade 1\nrate 44100\n1 0 0 1 -1 0.5\n1 0 0 1 0 0.25\nend\n";

TEST(PanelFile, RefusesWithTheLineAndTheReason)
{
    const Refusal cases[] = {
        {"empty", "", 0, "empty"},
        {"not a panel file", "1000 0.9 0 0\n", 1, "not a panel file"},
        {"another program's", "polezo-panelx 1\n" + kA, 1, "not a panel file"},
        {"newer", "polezo-panel 2\n" + kA, 1, "version 2"},
        {"much newer", "polezo-panel 17\nwhatever comes\n", 1, "version 17"},
        {"no cascade", kHead + "selected 1\n", 0, "no cascade a"},
        {"cut short", kHead + "cascade a\npolezo-cascade 1\nrate 44100\n1 0 0 1 0 0\n", 0, "begun on line 2"},
        {"cut in a section", kHead + "cascade a\npolezo-cascade 1\nrate 44100\n1 0 0 1 0", 5, "six finite"},
        {"section past the end", kHead + kA + "section a 3 hand\n", 8, "sections 1 to 2"},
        {"section zero", kHead + kA + "section a 0 hand\n", 8, "sections 1 to 2"},
        {"section before its cascade", kHead + "section a 1 hand\n" + kA, 2, "before the cascade"},
        {"a section twice", kHead + kA + "section a 1 hand\nsection a 1 peak\n", 9, "second time"},
        {"a kind not a word", kHead + kA + "section a 1 \"x\"\n", 8, "kind"},
        {"a line cut short", kHead + kA + "section a 1 hand line 1000 0.9 0\n", 8, "four numbers"},
        {"a line out of range", kHead + kA + "section a 1 hand bypassed line 1000 0.9 30000 1\n", 8,
         "zero frequency 30000"},
        {"more after the line", kHead + kA + "section a 1 hand line 1000 0.9 0 0 0\n", 8, "more after it"},
        {"selected past the end", kHead + "selected 3\n" + kA, 2, "cascade a has 2"},
        {"selected not whole", kHead + "selected 1.5\n" + kA, 2, "section's number"},
        {"unknown keyword", kHead + "colour red\n" + kA, 2, "\"colour\" is not a line"},
        {"a second design", kHead + "design peak q\ndesign notch q\n" + kA, 3, "after line 2's"},
        {"matched twice", kHead + "design peak q matched f0 \"1\" matched\n" + kA, 2, "matched a second time"},
        {"a design field unknown", kHead + "design peak q colour \"red\"\n" + kA, 2, "not a field"},
        {"a quote unclosed", kHead + "design peak q f0 \"1000\n" + kA, 2, "quoted text"},
        {"an escape unknown", kHead + "design peak q f0 \"1\\q\"\n" + kA, 2, "quoted text"},
        {"a0 not 1 in the cascade", kHead + "cascade a\npolezo-cascade 1\nrate 44100\n1 0 0 2 0 0\nend\n", 5,
         "a0 is 2"},
        {"a cascade with no header", kHead + "cascade a\nrate 44100\nend\n", 3, "begins with"},
        {"an empty cascade", kHead + "cascade a\npolezo-cascade 1\nrate 44100\nend\n", 5, "no sections"},
        {"b at another rate",
         kHead + kA + "cascade b\npolezo-cascade 1\nrate 48000\n1 0 0 1 0 0\nend\n", 8, "one rate"},
        {"two a's", kHead + kA + kA, 8, "second cascade a"},
        {"plays b with none", kHead + "listen noise play b\n" + kA, 2, "no cascade b"},
        {"a source unknown", kHead + "listen organ\n" + kA, 2, "not one of Listen's sources"},
        {"a level above 0", kHead + "listen noise level 3\n" + kA, 2, "0 dBFS"},
        {"a pitch above half the rate", kHead + "listen saw pitch 30000\n" + kA, 2, "above half the rate"},
        {"an axis above half the rate", kHead + "axis linear 0 30000\n" + kA, 2, "above half the rate"},
        {"a log axis from 0", kHead + "axis log 0 100\n" + kA, 2, "above 0 Hz"},
        {"an axis backwards", kHead + "axis linear 200 100\n" + kA, 2, "low below high"},
        {"a dB range too thin", kHead + "db 0 -0.5\n" + kA, 2, "1 to 400 dB apart"},
        {"a dB range with more", kHead + "db auto please\n" + kA, 2, "more after it"},
        {"overlay unknown", kHead + "overlay both\n" + kA, 2, "none, phase or delay"},
        {"a NUL", kHead + std::string("selected 1\0\n", 12) + kA, 2, "NUL"},
        {"a line too long", kHead + "sound \"" + std::string(20000, 'x') + "\"\n" + kA, 2, "longer than"},
    };
    for (const Refusal &c : cases) {
        PanelDocument d = richDocument(), before = d;
        int line = -1;
        char why[256] = "";
        EXPECT_FALSE(readPanelText(c.text, &d, &line, why, sizeof why)) << c.name;
        EXPECT_EQ(c.line, line) << c.name << ": " << why;
        EXPECT_NE(nullptr, strstr(why, c.says)) << c.name << ": " << why;
        EXPECT_EQ(0, memcmp(&d, &before, sizeof d)) << c.name << ": the work is kept";
    }
}

TEST(PanelFile, QuotedTextBothWays)
{
    const char *const texts[] = {"", "plain", "\"", "\\", "a\nb\tc", "\x01\x1f\x7f", "\xff\xfe utf-8 \xc3\xa9"};
    for (const char *t : texts) {
        std::string q;
        quoteText(t, &q);
        EXPECT_EQ(std::string::npos, q.find('\n'));
        const char *p = q.c_str();
        char back[64];
        ASSERT_TRUE(unquoteText(&p, back, sizeof back)) << q;
        EXPECT_STREQ(t, back);
        EXPECT_EQ('\0', *p);
    }
    // Cut short, a NUL escaped, too long for the room.
    for (const char *bad : {"\"abc", "\"a\\", "\"\\x00\"", "\"\\x4\"", "\"0123456789\""}) {
        const char *p = bad;
        char back[8];
        EXPECT_FALSE(unquoteText(&p, back, sizeof back)) << bad;
    }
}

// ---- the state directory and saving -----------------------------------------

TEST(SavedWork, TheStateDirectoryFollowsXdg)
{
    const struct {
        const char *xdg, *home, *dir;
    } cases[] = {
        {"/x/state", "/home/a", "/x/state/polezo"},
        {nullptr, "/home/a", "/home/a/.local/state/polezo"},
        {"", "/home/a", "/home/a/.local/state/polezo"},
        {"relative/state", "/home/a", "/home/a/.local/state/polezo"},  // the spec ignores a relative one
        {"/x", nullptr, "/x/polezo"},
        {nullptr, nullptr, nullptr},
        {"relative", "", nullptr},
    };
    for (const auto &c : cases) {
        std::string dir;
        char why[160] = "";
        int ok = stateDirectory(c.xdg, c.home, &dir, why, sizeof why);
        if (c.dir) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(c.dir, dir);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(nullptr, strstr(why, "HOME"));
        }
    }
}

struct TempDir {
    std::string path;
    TempDir()
    {
        char name[] = "/tmp/polezo-saved-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir()
    {
        std::string cmd = "rm -rf '" + path + "'";
        if (system(cmd.c_str()) != 0)
            ADD_FAILURE() << cmd;
    }
};

std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

TEST(SavedWork, SavesIntoNewDirectoriesAndLoadsBack)
{
    TempDir t;
    std::string dir = t.path + "/state/polezo", path = dir + "/" + kStateFileName;
    char why[256] = "";
    PanelDocument d = richDocument();
    ASSERT_TRUE(savePanelFile(path, d, why, sizeof why)) << why;
    struct stat st;
    ASSERT_EQ(0, stat(dir.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(std::vector<std::string>{kStateFileName}, entries(dir)) << "no temporary left";

    // Saved again over it, and read back.
    d.selected = 0;
    ASSERT_TRUE(savePanelFile(path, d, why, sizeof why)) << why;
    PanelDocument back;
    ASSERT_TRUE(loadPanelFile(path, &back, why, sizeof why)) << why;
    EXPECT_EQ(sizeof d, firstDifference(d, back));
    EXPECT_EQ(1u, entries(dir).size());
}

TEST(SavedWork, FailuresSayWhyAndLeaveNothingBehind)
{
    TempDir t;
    char why[512];
    PanelDocument d = richDocument();

    // A regular file where a directory should be.
    std::string blocker = t.path + "/file";
    FILE *f = fopen(blocker.c_str(), "w");
    fputs("not a directory\n", f);
    fclose(f);
    EXPECT_FALSE(savePanelFile(blocker + "/polezo/" + kStateFileName, d, why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "Not a directory")) << why;

    // A directory where the file should be: the rename fails, and the
    // temporary goes.
    std::string taken = t.path + "/taken";
    ASSERT_EQ(0, mkdir(taken.c_str(), 0700));
    EXPECT_FALSE(writeFileWhole(taken, "text\n", why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "cannot write")) << why;
    EXPECT_EQ(2u, entries(t.path).size()) << "file and taken alone";

    PanelDocument back = d;
    EXPECT_FALSE(loadPanelFile(t.path + "/missing", &back, why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "No such file")) << why;
    EXPECT_FALSE(loadPanelFile(taken, &back, why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "Is a directory")) << why;
    EXPECT_FALSE(loadPanelFile(blocker, &back, why, sizeof why));
    EXPECT_STREQ("line 1: not a panel file: it begins with neither \"polezo-panel 1\" nor \"polezo-cascade 1\"", why);
    EXPECT_EQ(sizeof d, firstDifference(d, back));
}

}  // namespace
