// The design row's matched box and the plot's analog prototype, driven by
// hand in the real panel: the line the viewer shows, and the prototype's
// curve read back in pixels against the section's.
#include "design.h"
#include "panel_layout.h"
#include "panel_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int kResonator = 0, kNotch = 2, kPeak = 6;  // their places in the design menu

bool isAnalog(const Rgb &c)
{
    return c.r > 225 && c.g > 160 && c.g < 210 && c.b > 90 && c.b < 150;
}

// The prototype's and the section's curves in the plot: how many pixels
// the prototype shows, and the middle row of each in every column of the
// plot's area (-1 where a curve has none).
struct AnalogPixels {
    int count = -1;
    std::vector<double> analog, curve;
    int top = -1, bottom = -1;  // the section's curve's highest and lowest rows
    // The largest gap in rows between the two where both show.
    double widestGap() const
    {
        double most = 0;
        for (size_t i = 0; i < analog.size(); i++)
            if (analog[i] >= 0 && curve[i] >= 0)
                most = std::max(most, fabs(analog[i] - curve[i]));
        return most;
    }
};

class DesignRowTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(run.start({}, &error)) << error;
    }

    // The design menu opens as a window of its own on the type chosen; Down
    // and Up move from there.
    void chooseDesign(int index)
    {
        size_t before = run.x.viewableTopLevels().size();
        ASSERT_TRUE(run.click(kDesignTypeX + 40, kDesignRowY + kRowH / 2));
        Deadline deadline(kRedrawMs);
        while (run.x.viewableTopLevels().size() <= before && !deadline.passed())
            run.panel.pump(20);
        ASSERT_GT(run.x.viewableTopLevels().size(), before) << "no menu";
        std::vector<std::string> keys = {"key"};
        for (int i = chosen; i != index; i += index > chosen ? 1 : -1)
            keys.push_back(index > chosen ? "Down" : "Up");
        keys.push_back("Return");
        chosen = index;
        ASSERT_TRUE(run.xdo(keys));
        while (run.x.viewableTopLevels().size() > before && !deadline.passed())
            run.panel.pump(20);
    }

    void clickMatched() { ASSERT_TRUE(run.click(kMatchedX + 8, kMatchedY + kMatchedH / 2)); }
    void clickAnalog() { ASSERT_TRUE(run.click(kAnalogX + 8, kSecondRowY + kRowH / 2)); }
    void apply() { ASSERT_TRUE(run.click(kApplyX + 20, kDesignRowY + kRowH / 2)); }

    // Until the panel and the viewer hold the design's line, or the deadline.
    bool shows(const Design &d)
    {
        Params want = paramsOf(d.line), p = {};
        for (Deadline deadline(kRedrawMs); !deadline.passed(); run.panel.pump(20))
            if (run.inStep(&p).empty() && sameParams(want, p))
                return true;
        ADD_FAILURE() << paramsText(p) << " is not the design's " << paramsText(want);
        return false;
    }

    AnalogPixels analogPixels()
    {
        AnalogPixels n;
        Image image;
        if (!run.grabPanel(&image))
            return n;
        PlotArea a = plotArea(kPlotX, kPlotY, kPlotW, kPlotH);
        CurveSpan span = curveSpan(image, a);
        n.top = span.top;
        n.bottom = span.bottom;
        n.count = 0;
        for (int col = a.x; col < a.x + a.w && col < image.width; col++) {
            int rows[2][2] = {{-1, -1}, {-1, -1}};  // the prototype's first and last, the curve's
            for (int row = a.y; row < a.y + a.h && row < image.height; row++) {
                const Rgb &c = image.at(col, row);
                int which = isAnalog(c) ? 0 : isCurve(c) ? 1 : -1;
                n.count += which == 0;
                if (which >= 0) {
                    if (rows[which][0] < 0)
                        rows[which][0] = row;
                    rows[which][1] = row;
                }
            }
            n.analog.push_back(rows[0][0] < 0 ? -1 : (rows[0][0] + rows[0][1]) / 2.0);
            n.curve.push_back(rows[1][0] < 0 ? -1 : (rows[1][0] + rows[1][1]) / 2.0);
        }
        return n;
    }

    // Until the prototype shows (more than `least` pixels) or not at all.
    AnalogPixels awaitAnalog(bool shown, int least = 100)
    {
        AnalogPixels n = analogPixels();
        for (Deadline deadline(kRedrawMs); (shown ? n.count <= least : n.count != 0) && !deadline.passed();
             run.panel.pump(20))
            n = analogPixels();
        return n;
    }

    PanelRun run;
    int chosen = 0;  // the design menu's type
};

Design designed(int type, double f0, int matched)
{
    DesignRequest r = defaultDesignRequest((DesignType)type, f0);
    r.gainDb = 6;  // the gain field as it starts
    r.matched = matched;
    Design d = makeDesign(r);
    EXPECT_TRUE(d.ok) << d.reason;
    return d;
}

// The box makes the matched design where the type has one and Apply makes
// the cookbook's where it has none, the box greyed and left as it was.
TEST_F(DesignRowTest, MatchedWhereTheTypeHasItAndGreyedWhereNot)
{
    // A resonator has no matched form: a click on the box does nothing.
    clickMatched();
    apply();
    ASSERT_TRUE(shows(designed(kResonator, 1000, 0)));

    chooseDesign(kPeak);
    ASSERT_TRUE(run.type(kDesignF0X + 30, kDesignRowY + kRowH / 2, "10000"));
    Design cookbook = designed(kPeak, 10000, 0), matched = designed(kPeak, 10000, 1);
    ASSERT_FALSE(sameParams(paramsOf(cookbook.line), paramsOf(matched.line)));
    ASSERT_TRUE(shows(cookbook));
    clickMatched();  // applies at once
    ASSERT_TRUE(shows(matched));
    clickMatched();
    ASSERT_TRUE(shows(cookbook));
    clickMatched();
    ASSERT_TRUE(shows(matched));

    chooseDesign(kNotch);
    apply();
    ASSERT_TRUE(shows(designed(kNotch, 10000, 0)));
    EXPECT_EQ(0, run.redPixels({kMessageX, kMessageY, kMessageW, kMessageH}));
    chooseDesign(kPeak);
    apply();
    ASSERT_TRUE(shows(matched));
}

// The analog peak's magnitude in dB at f, from its s-domain form (the
// cookbook's): (s^2 + s A / Q + 1) / (s^2 + s / (A Q) + 1), A = 10^(dB / 40).
double analogPeakDb(double f, double f0, double q, double gainDb)
{
    double w = f / f0, amp = pow(10, gainDb / 40), re = 1 - w * w;
    return 10 * log10((re * re + pow(w * amp / q, 2)) / (re * re + pow(w / (amp * q), 2)));
}

// The prototype of a 10 kHz peak at 44100 Hz, off at first: the cookbook's
// curve falls to 0 dB at fs / 2 while the prototype there is still 2.4 dB
// up, and the matched design lies much nearer it; a section by hand has
// none.
TEST_F(DesignRowTest, AnalogPrototypeBehindTheCurveOfTheDesignInForce)
{
    chooseDesign(kPeak);
    ASSERT_TRUE(run.type(kDesignF0X + 30, kDesignRowY + kRowH / 2, "10000"));
    ASSERT_TRUE(shows(designed(kPeak, 10000, 0)));
    EXPECT_EQ(0, awaitAnalog(false).count) << "shown before it is asked for";

    clickAnalog();
    AnalogPixels cookbook = awaitAnalog(true);
    ASSERT_GT(cookbook.count, 100);
    // The cookbook's curve spans 0 to 6 dB, which gives the rows a dB; at
    // the last column, fs / 2, the prototype lies its own height above.
    ASSERT_GT(cookbook.bottom - cookbook.top, 60);
    double rowsPerDb = (cookbook.bottom - cookbook.top) / 6.0;
    double analogAt = -1, curveAt = -1;
    for (size_t i = cookbook.analog.size() - 1; i + 4 > cookbook.analog.size() && curveAt < 0; i--)
        if (cookbook.analog[i] >= 0 && cookbook.curve[i] >= 0) {
            analogAt = cookbook.analog[i];
            curveAt = cookbook.curve[i];
        }
    ASSERT_GE(curveAt, 0) << "no column next to fs / 2 shows both";
    EXPECT_NEAR(analogPeakDb(22050, 10000, M_SQRT1_2, 6), (curveAt - analogAt) / rowsPerDb, 0.3);

    clickMatched();
    ASSERT_TRUE(shows(designed(kPeak, 10000, 1)));
    AnalogPixels matched = awaitAnalog(true);
    EXPECT_LT(matched.widestGap(), cookbook.widestGap() / 2) << "the matched design is no nearer the prototype";

    // A hand's change ends the design: no prototype, until a design again.
    ASSERT_TRUE(run.type(kFieldX + 20, rowMiddle(0), "5000"));
    EXPECT_EQ(0, awaitAnalog(false).count) << "a section by hand shows a prototype";
    apply();
    EXPECT_GT(awaitAnalog(true).count, 100);
    clickAnalog();
    EXPECT_EQ(0, awaitAnalog(false).count);
}

}  // namespace
