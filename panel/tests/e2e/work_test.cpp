// The panel holding a cascade and keeping its work: the sections list
// driven by its buttons with the viewer following the selected section and
// undo taking each change back, the work saved as the panel closes (Ctrl+Q,
// SIGTERM) and brought back by --resume exactly, a file named on the
// command line opened, and the files and directories that do not do
// refused or said.
#include "analysis.h"
#include "cascade_export.h"
#include "design.h"
#include "panel_args.h"
#include "panel_text.h"
#include "panel_file.h"
#include "panel_layout.h"
#include "panel_run.h"
#include "scales.h"
#include "zplane_view.h"
#include "saved_work.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const Params kFirst = {700, 0.9f, 4500, 0.5f};
const Params kStartLine = {kStartSection.poleHz, kStartSection.poleRadius, kStartSection.zeroHz,
                           kStartSection.zeroRadius};

int sectionsRowMiddle(void)
{
    return kSectionsRowY + kRowH / 2;
}

bool clickButton(PanelRun &run, int x, int w)
{
    return run.click(x + w / 2, sectionsRowMiddle());
}

std::string stateFile(const PanelRun &run)
{
    return run.stateHome + "/polezo/" + kStateFileName;
}

// Closes the panel with Ctrl+Q or a signal and waits for it to end with 0.
void closeWith(PanelRun &run, const char *how)
{
    if (!strcmp(how, "ctrl+q")) {
        // The pointer over the panel gives it the keys, with no window manager.
        ASSERT_TRUE(run.xdo({"mousemove", std::to_string(run.originX + kMessageX + 20),
                             std::to_string(run.originY + kMessageY + 10), "key", "ctrl+q"}));
    }
    else
        ASSERT_EQ(0, ::kill(run.panel.pid(), SIGTERM));
    int status = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status)) << how;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << how << ": " << describeStatus(status);
}

PanelDocument readDocument(const std::string &path)
{
    PanelDocument d;
    char why[600] = "";
    EXPECT_TRUE(loadPanelFile(path, &d, why, sizeof why)) << why;
    return d;
}

TEST(PanelSections, TheListsButtonsEachAStepTheViewerFollowing)
{
    PanelRun run;
    std::string error;
    ASSERT_TRUE(run.start({"700 0.9 4500 0.5"}, &error)) << error;
    Params p = {};
    // Add: a second section at the starting line, selected and shown.
    ASSERT_TRUE(clickButton(run, kAddX, kAddW));
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_TRUE(sameParams(kStartLine, p)) << paramsText(p);
    // Tuned, it alone changes.
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_POLE_HZ), "2500"));
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_EQ(2500, p.poleFreq);
    // Duplicate, then Delete: the copy goes and the one before it is shown.
    ASSERT_TRUE(clickButton(run, kDuplicateX, kDuplicateW));
    ASSERT_TRUE(clickButton(run, kDeleteX, kDeleteW));
    ASSERT_TRUE(clickButton(run, kDeleteX, kDeleteW));
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_TRUE(sameParams(kFirst, p)) << paramsText(p) << ": deleting the last selects the one before";
    // Undo takes the delete back: the tuned section, selected again.
    ASSERT_TRUE(run.xdo({"key", "ctrl+z"}));
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_EQ(2500, p.poleFreq);
    // Up moves it first, still selected; bypassed it stays in the list.
    ASSERT_TRUE(clickButton(run, kUpX, kMoveW));
    ASSERT_TRUE(clickButton(run, kBypassX, kBypassW));
    closeWith(run, "ctrl+q");
    PanelDocument d = readDocument(stateFile(run));
    ASSERT_EQ(2, d.a.cascade.count);
    EXPECT_EQ(0, d.selected);
    EXPECT_EQ(2500, d.a.tags[0].line.poleHz);
    EXPECT_TRUE(d.a.tags[0].bypassed);
    EXPECT_EQ(700, d.a.tags[1].line.poleHz);
    EXPECT_FALSE(d.a.tags[1].bypassed);
}

TEST(PanelSections, DeletingTheLastLeavesTheStartingLine)
{
    PanelRun run;
    std::string error;
    ASSERT_TRUE(run.start({"700 0.9 4500 0.5"}, &error)) << error;
    ASSERT_TRUE(clickButton(run, kDeleteX, kDeleteW));
    Params p = {};
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_TRUE(sameParams(kStartLine, p)) << paramsText(p);
}

TEST(PanelWork, SavedAtEveryCloseAndResumedExactly)
{
    for (const char *how : {"ctrl+q", "sigterm"}) {
        SCOPED_TRACE(how);
        PanelRun run;
        std::string error;
        ASSERT_TRUE(run.start({"700 0.9 4500 0.5"}, &error)) << error;
        ASSERT_TRUE(clickButton(run, kAddX, kAddW));
        ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_POLE_RADIUS), "0.99951"));
        ASSERT_TRUE(run.type(kDesignF0X + 30, kDesignRowY + kRowH / 2, "1234.5"));
        Params p = {};
        ASSERT_TRUE(run.copiedParams(&p));
        closeWith(run, how);
        std::string saved = readFile(stateFile(run));
        ASSERT_NE("", saved);

        // Back: the viewer shows the same section, and closing again writes
        // the same file, byte for byte.
        PanelRun again;
        again.stateHome = run.stateHome;
        ASSERT_TRUE(again.start({"--resume"}, &error)) << error;
        Params back = {};
        EXPECT_EQ("", again.inStep(&back));
        EXPECT_TRUE(sameParams(p, back)) << paramsText(p) << " / " << paramsText(back);
        closeWith(again, "ctrl+q");
        EXPECT_EQ(saved, readFile(stateFile(again)));
        again.stateHome.clear();  // run owns it
    }
}

TEST(PanelWork, AFileOnTheCommandLineOpens)
{
    PanelRun run;
    ScratchDir scratch("polezo-work");
    ASSERT_TRUE(scratch.made());
    const std::string dir = scratch.path();
    std::string path = std::string(dir) + "/two.panel";
    FILE *f = fopen(path.c_str(), "w");
    fputs("polezo-panel 1\nselected 2\ncascade a\npolezo-cascade 1\nrate 44100\n1 0 0 1 -1.6 0.81\n"
          "1 0 0 1 0 0\nend\nsection a 2 peak line 3000 0.5 0 0\n",
          f);
    fclose(f);
    std::string error;
    ASSERT_TRUE(run.start({path}, &error)) << error;
    Params p = {};
    EXPECT_EQ("", run.inStep(&p));
    // The selected section's line as the file gives it; its coefficients do
    // not name it (b1 is 0, not the line's), so its roots do: poles at the
    // origin, zeros at the origin.
    EXPECT_EQ(0, p.poleRadius) << paramsText(p);
    closeWith(run, "ctrl+q");
    PanelDocument d = readDocument(stateFile(run));
    EXPECT_EQ(2, d.a.cascade.count);
    EXPECT_EQ(-1.6, d.a.cascade.sections[0].a[1]);
    EXPECT_STREQ("peak", d.a.tags[1].kind);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
}

// The z-plane draws every section, the others faint; a click on a faint
// mark selects its section, and the viewer shows it.
TEST(PanelSections, AClickOnAnotherSectionsMarkSelectsIt)
{
    PanelRun run;
    char dir[] = "/tmp/polezo-work-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/two.panel";
    const double w1 = 2 * M_PI * 1000 / 44100, w2 = 2 * M_PI * 8000 / 44100;
    char text[400];
    snprintf(text, sizeof text,
             "polezo-panel 1\nselected 2\ncascade a\npolezo-cascade 1\nrate 44100\n1 0 0 1 %.17g 0.81\n"
             "1 0 0 1 %.17g 0.64\nend\n",
             -2 * 0.9 * cos(w1), -2 * 0.8 * cos(w2));
    FILE *f = fopen(path.c_str(), "w");
    fputs(text, f);
    fclose(f);
    std::string error;
    ASSERT_TRUE(run.start({path}, &error)) << error;
    Params p = {};
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_NEAR(0.8, p.poleRadius, 1e-6);
    // The first section's upper pole, where the whole view draws it.
    ZView whole = wholeView(kZPlaneX, kZPlaneY, kZPlaneW, kZPlaneH);
    PixelPoint at = pixelOf(whole, {0.9 * cos(w1), 0.9 * sin(w1)});
    ASSERT_TRUE(run.click((int)lround(at.x), (int)lround(at.y)));
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_NEAR(0.9, p.poleRadius, 1e-6) << paramsText(p);
    EXPECT_NEAR(1000, p.poleFreq, 0.01);
    closeWith(run, "ctrl+q");
    EXPECT_EQ(0, readDocument(stateFile(run)).selected);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
}

// The panel started on a cascade file written from `text`, and where
// Copy as keeps its sos rows.
static void startOnCascade(PanelRun &run, const ScratchDir &dir, const char *text, int *sos)
{
    ASSERT_TRUE(dir.made());
    std::string path = dir.file("two.cascade");
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    fputs(text, f);
    fclose(f);
    std::string error;
    ASSERT_TRUE(run.start({path}, &error)) << error;
    std::vector<CopyAsItem> items = copyAsItems();
    for (size_t i = 0; i < items.size(); i++)
        if (items[i].format == EXPORT_SOS)
            *sos = (int)i;
    ASSERT_GE(*sos, 0);
}

// Copy as carries the whole cascade, its bypassed sections left out.
TEST(PanelSections, CopyAsCarriesTheWholeCascade)
{
    ScratchDir dir{"polezo-work"};  // first in, last out: gone after the panel is
    PanelRun run;
    int sos = -1;
    ASSERT_NO_FATAL_FAILURE(startOnCascade(run, dir, "polezo-cascade 1\nrate 44100\ngain 2\n1 0 0 1 -1.6 0.81\n0.5 0.5 0 1 -0.5 0\n", &sos));
    Cascade c = {};
    c.fs = 44100;
    c.gain = 2;
    c.count = 2;
    c.sections[0] = {{1, 0, 0}, {1, -1.6, 0.81}};
    c.sections[1] = {{0.5, 0.5, 0}, {1, -0.5, 0}};
    std::string want;
    ASSERT_TRUE(formatCascadeExport(EXPORT_SOS, 0, c, &want));
    EXPECT_EQ(want, run.copiedAs(sos));
    // The first bypassed: the second alone, with the gain.
    ASSERT_TRUE(clickButton(run, kBypassX, kBypassW));
    c.count = 1;
    c.sections[0] = c.sections[1];
    std::string second;
    ASSERT_TRUE(formatCascadeExport(EXPORT_SOS, 0, c, &second));
    EXPECT_EQ(second, run.copiedAs(sos));
    closeWith(run, "ctrl+q");
}

// A cascade file at another rate: the panel works at it.
TEST(PanelWork, ACascadeAtAnotherRateOpensAtIt)
{
    PanelRun run;
    char dir[] = "/tmp/polezo-work-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/at48k.cascade";
    FILE *f = fopen(path.c_str(), "w");
    fputs("polezo-cascade 1\nrate 48000\n1 0 0 1 -1.6 0.81\n1 2 1 1 0 0\n", f);
    fclose(f);
    std::string error;
    ASSERT_TRUE(run.start({path}, &error)) << error;
    closeWith(run, "ctrl+q");
    PanelDocument d = readDocument(stateFile(run));
    EXPECT_EQ(48000, d.rate);
    EXPECT_EQ(2, d.a.cascade.count);
    EXPECT_EQ(0.81, d.a.cascade.sections[0].a[2]);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
}

// Refused before there is a window, with the file, the line and the reason.
TEST(PanelWork, BadFilesRefusedWithTheLine)
{
    ScratchDir scratch("polezo-work");
    ASSERT_TRUE(scratch.made());
    const std::string dir = scratch.path();
    const struct {
        const char *name, *text, *says;
    } cases[] = {
        {"newer", "polezo-panel 3\ncascade a\n", "line 1: written by a newer polezo-panel, in version 3"},
        {"truncated", "polezo-panel 1\ncascade a\npolezo-cascade 1\nrate 44100\n1 0 0 1 0 0\n",
         "the file ends inside cascade a, begun on line 2"},
        {"not one", "hello\n", "line 1: not a panel file"},
        {"out of range", "polezo-panel 1\nselected 4\ncascade a\npolezo-cascade 1\nrate 44100\n1 0 0 1 0 0\nend\n",
         "line 2: section 4 is selected"},
        {"at no rate", "polezo-cascade 1\nrate 500000\n1 0 0 1 0 0\n",
         "line 2: the rate is 500000 Hz; it must be from 1 to 384000 Hz"},
    };
    for (const auto &c : cases) {
        std::string path = std::string(dir) + "/" + c.name;
        FILE *f = fopen(path.c_str(), "w");
        fputs(c.text, f);
        fclose(f);
        Child panel;
        std::string error;
        ASSERT_TRUE(panel.start({gPanelPath, path}, {"DISPLAY=:nowhere"}, &error)) << error;
        int status = -1;
        ASSERT_TRUE(panel.waitExit(Deadline(kExitMs), &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.name << ": " << describeStatus(status);
        EXPECT_NE(std::string::npos, panel.err().find(path + ": " + c.says)) << c.name << ": " << panel.err();
    }
    std::string cmd = std::string("rm -rf '") + dir + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
}

// A state directory that cannot be made: said on standard error as the
// panel closes, and the close is still a close.
TEST(PanelWork, AnUnwritableStateDirectoryIsSaid)
{
    PanelRun run;
    ScratchDir scratch("polezo-work");
    ASSERT_TRUE(scratch.made());
    const std::string dir = scratch.path();
    std::string blocker = std::string(dir) + "/file";
    FILE *f = fopen(blocker.c_str(), "w");
    fclose(f);
    run.env.push_back("XDG_STATE_HOME=" + blocker);
    std::string error;
    ASSERT_TRUE(run.start({}, &error)) << error;
    closeWith(run, "ctrl+q");
    EXPECT_NE(std::string::npos, run.panel.err().find("polezo-panel: the work is not saved: cannot make the directory"))
        << run.panel.err();
    std::string cmd = std::string("rm -rf '") + dir + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
}

// Pixels of B's dashed curve in the plot: looked at until there are some,
// or none, as asked, within a redraw's time.
bool plotShowsB(PanelRun &run, bool shown)
{
    Deadline deadline(kRedrawMs);
    for (;;) {
        Image image;
        int n = 0;
        if (run.grabPanel(&image))
            for (int row = kPlotY; row < kPlotY + kPlotH && row < image.height; row++)
                for (int col = kPlotX; col < kPlotX + kPlotW && col < image.width; col++) {
                    Rgb c = image.at(col, row);
                    n += c.r < 40 && c.g > 120 && c.g < 180 && c.b > 80 && c.b < 140;
                }
        if ((n > 20) == shown)
            return true;
        if (deadline.passed())
            return false;
        usleep(20000);
    }
}

TEST(PanelCompare, KeepAsBSwapAndUndo)
{
    PanelRun run;
    std::string error;
    ASSERT_TRUE(run.start({"700 0.9 4500 0.5"}, &error)) << error;
    EXPECT_TRUE(plotShowsB(run, false));
    ASSERT_TRUE(run.click(kKeepBX + kKeepBW / 2, kSecondRowY + kRowH / 2));
    ASSERT_TRUE(run.type(kFieldX + 40, controlRowY(CONTROL_POLE_HZ) + kRowH / 2, "2500"));
    EXPECT_TRUE(plotShowsB(run, true)) << "no dashed B once A moved off it";
    Params p = {};
    ASSERT_TRUE(run.click(kSwapX + kSwapW / 2, kSecondRowY + kRowH / 2));
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_TRUE(sameParams(kFirst, p)) << paramsText(p) << ": Swap did not bring B to the controls";
    ASSERT_TRUE(run.xdo({"key", "ctrl+z"}));
    EXPECT_EQ("", run.inStep(&p));
    EXPECT_EQ(2500, p.poleFreq) << "the swap is one step of the history";
    closeWith(run, "ctrl+q");
    PanelDocument d = readDocument(stateFile(run));
    ASSERT_TRUE(d.hasB);
    EXPECT_EQ(2500, d.a.tags[0].line.poleHz);
    EXPECT_EQ(700, d.b.tags[0].line.poleHz);
}

// The wheel over the frequency axis zooms about the pointer, until a notch
// of Q 30 at 60 Hz fills the plot; a double-click on the axis gives back
// the whole. What the plot shows is read from the file the close writes.
TEST(PanelZoom, TheWheelOverTheFrequencyAxis)
{
    PanelRun run;
    std::string error;
    ASSERT_TRUE(run.start({"60 0.9957 60 1"}, &error)) << error;
    const PlotArea a = plotArea(kPlotX, kPlotY, kPlotW, kPlotH);
    FreqAxis whole = freqAxis(AXIS_LOG);
    int x = a.x + (int)lround(freqFraction(whole, 60) * (a.w - 1)), y = a.y + a.h + 8;
    std::vector<std::string> wheel = {"mousemove", std::to_string(run.originX + x), std::to_string(run.originY + y)};
    for (int i = 0; i < 14; i++)
        wheel.insert(wheel.end(), {"click", "4"});
    ASSERT_TRUE(run.xdo(wheel));
    // Dragged a little to the left: the axis moves towards higher frequencies.
    ASSERT_TRUE(run.xdo({"mousedown", "1", "mousemove", std::to_string(run.originX + x - 20),
                         std::to_string(run.originY + y), "mouseup", "1"}));
    closeWith(run, "ctrl+q");
    PanelDocument d = readDocument(stateFile(run));
    ASSERT_TRUE(d.plot.freqZoomed);
    EXPECT_LT(d.plot.freqLo, 59.5);
    EXPECT_GT(d.plot.freqHi, 60.5);
    EXPECT_LT(d.plot.freqHi / d.plot.freqLo, 1.5) << d.plot.freqLo << " .. " << d.plot.freqHi;

    // Resumed, zoomed as it was; a double-click on the axis, the whole.
    PanelRun again;
    again.stateHome = run.stateHome;
    ASSERT_TRUE(again.start({"--resume"}, &error)) << error;
    ASSERT_TRUE(again.xdo({"mousemove", std::to_string(again.originX + x), std::to_string(again.originY + y),
                           "click", "--repeat", "2", "--delay", "80", "1"}));
    closeWith(again, "ctrl+q");
    PanelDocument back = readDocument(stateFile(again));
    EXPECT_FALSE(back.plot.freqZoomed);
    again.stateHome.clear();
}

}  // namespace

// The rows of an sos export, six numbers each.
static std::vector<std::vector<double>> sosRows(const std::string &text)
{
    std::vector<std::vector<double>> rows;
    const char *at = text.c_str();
    std::vector<double> row(6);
    int used;
    while (sscanf(at, "%lf %lf %lf %lf %lf %lf%n", &row[0], &row[1], &row[2], &row[3], &row[4], &row[5], &used) == 6) {
        rows.push_back(row);
        at += used;
    }
    return rows;
}

// The design row's Put: "add band" puts the design after the selected
// section, "all" in place of every one, each one step of the history; the
// cascade's own gain stays where it was.
TEST(PanelSections, TheDesignIsAddedAsABandOrReplacesAll)
{
    ScratchDir dir{"polezo-work"};  // first in, last out: gone after the panel is
    PanelRun run;
    int sos = -1;
    ASSERT_NO_FATAL_FAILURE(startOnCascade(run, dir, "polezo-cascade 1\nrate 44100\n1 0 0 1 -1.6 0.81\n0.5 0.5 0 1 -0.5 0\n", &sos));
    ASSERT_EQ(2u, sosRows(run.copiedAs(sos)).size());
    // The row as it starts: a lowpass at 1 kHz of Q 1/sqrt(2).
    DesignType lowpass;
    ASSERT_TRUE(designTypeFromName("lowpass", &lowpass));
    DesignRequest request = defaultDesignRequest(lowpass, 1000);
    Design d = makeDesign(request);
    ASSERT_TRUE(d.ok) << d.reason;
    // As the viewer draws its line, with the design's gain.
    TransferFunction t = transferFunction(sectionCoefficients(d.line));
    auto isTheDesign = [&](const std::vector<double> &row) {
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(d.gain * t.b[i], row[i], 1e-6 * fabs(d.gain)) << i;
            EXPECT_NEAR(d.a[i], row[3 + i], 1e-4) << i;
        }
    };
    // The menu opens at the item shown; Down and Up move from it.
    auto put = [&](const char *key, int times) {
        ASSERT_TRUE(run.click(kDesignPutX + 20, kDesignRowY + kRowH / 2));
        std::vector<std::string> keys = {"key"};
        for (int i = 0; i < times; i++)
            keys.push_back(key);
        keys.push_back("Return");
        ASSERT_TRUE(run.xdo(keys));
        ASSERT_TRUE(run.click(kApplyX + 20, kDesignRowY + kRowH / 2));
    };
    auto rowsBecome = [&](size_t n) {
        std::vector<std::vector<double>> rows;
        for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20))
            if ((rows = sosRows(run.copiedAs(sos))).size() == n)
                break;
        EXPECT_EQ(n, rows.size());
        return rows;
    };
    put("Down", 2);
    std::vector<std::vector<double>> rows = rowsBecome(3);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(-1.6, rows[0][4]);
    isTheDesign(rows[1]);
    EXPECT_EQ(-0.5, rows[2][4]);
    ASSERT_TRUE(run.click(kUndoX + 20, kFixedZerosY + kRowH / 2));
    rowsBecome(2);
    // From "add band", one up is "all": the design alone.
    put("Up", 1);
    rows = rowsBecome(1);
    ASSERT_EQ(1u, rows.size());
    isTheDesign(rows[0]);
    ASSERT_TRUE(run.click(kUndoX + 20, kFixedZerosY + kRowH / 2));
    rows = rowsBecome(2);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(-1.6, rows[0][4]);
    closeWith(run, "ctrl+q");
}
