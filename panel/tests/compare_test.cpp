// A against B: the largest difference and where it is, against a scan of
// four million frequencies by scipy (compare_fixture.py), and the cases
// whose answer is known by hand.
#include "compare.h"

#include "panel_args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

Cascade cascadeOf(double fs, std::initializer_list<CascadeSection> sections, double gain = 1)
{
    Cascade c;
    memset(&c, 0, sizeof c);
    c.fs = fs;
    c.gain = gain;
    for (const CascadeSection &s : sections)
        c.sections[c.count++] = s;
    return c;
}

TEST(Compare, AgainstScipysScan)
{
    const struct {
        const char *name;
        Cascade a, b;
        double db, hz, hzWithin;
    } cases[] = {
        {"two peaks",
         cascadeOf(48000, {{{1.0439530869903351, -1.8953207239365961, 0.86772228475985658},
                            {1, -1.8953207239365961, 0.91167537175019153}}}),
         cascadeOf(48000, {{{1.0268132365882769, -1.9221583069917347, 0.91930501548456456},
                            {1, -1.9221583069917347, 0.94611825207284128}},
                           {{0.90049259186185227, -1.0460910660216569, 0.41807633940103656},
                            {1, -1.0460910660216569, 0.31856893126288877}}}),
         3.5187202720125326, 838.5516318715363, 0.5},
        {"close resonances", cascadeOf(48000, {{{1, 0, 0}, {1, -1.8459113059575509, 0.99800100000000003}}}),
         cascadeOf(48000, {{{1, 0, 0}, {1, -1.8430621081443819, 0.996004}}}), 7.825774154542593, 2998.02, 0.05},
    };
    for (const auto &c : cases) {
        Difference d = largestDifference(c.a, c.b);
        EXPECT_NEAR(c.db, d.db, 1e-6) << c.name;
        EXPECT_NEAR(c.hz, d.hz, c.hzWithin) << c.name;
        // The other way about: the same place, the sign turned.
        Difference back = largestDifference(c.b, c.a);
        EXPECT_NEAR(-c.db, back.db, 1e-6) << c.name;
    }
}

TEST(Compare, KnownByHand)
{
    CascadeSection resonance = {{1, 0, 0}, {1, -1.8, 0.9}};
    Cascade a = cascadeOf(44100, {resonance});
    // The same filter: nothing between them.
    Difference same = largestDifference(a, a);
    EXPECT_EQ(0, same.db);
    EXPECT_EQ(0, same.hz);
    // Twice the gain: 20 log10 2 everywhere.
    Difference louder = largestDifference(cascadeOf(44100, {resonance}, 2), a);
    EXPECT_NEAR(20 * log10(2.0), louder.db, 1e-12);
    // A notch on the circle at 60 Hz against a wire: the floor, at 60 Hz.
    double w = 2 * M_PI * 60 / 44100;
    Cascade notch = cascadeOf(44100, {{{1, -2 * cos(w), 1}, {1, -2 * 0.999 * cos(w), 0.999 * 0.999}}});
    Cascade wire = cascadeOf(44100, {{{1, 0, 0}, {1, 0, 0}}});
    Difference deep = largestDifference(notch, wire);
    EXPECT_NEAR(60, deep.hz, 1e-6);
    EXPECT_LT(deep.db, -200);
}

TEST(Compare, BypassedSectionsAreLeftOut)
{
    PanelChain c;
    memset(&c, 0, sizeof c);
    c.cascade = cascadeOf(48000, {{{1, 0, 0}, {1, -1, 0.5}}, {{2, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {1, 0, 0.25}}}, 0.5);
    for (SectionTag &t : c.tags)
        t = handTag();
    c.tags[1].bypassed = 1;
    Cascade heard = audibleCascade(c);
    ASSERT_EQ(2, heard.count);
    EXPECT_EQ(1, heard.sections[0].b[0]);
    EXPECT_EQ(3, heard.sections[1].b[0]);
    EXPECT_EQ(0.5, heard.gain);
    EXPECT_EQ(48000, heard.fs);
    // All of them: a wire, with the gain.
    for (int i = 0; i < 3; i++)
        c.tags[i].bypassed = 1;
    heard = audibleCascade(c);
    ASSERT_EQ(1, heard.count);
    EXPECT_EQ(1, heard.sections[0].b[0]);
    EXPECT_EQ(0, heard.sections[0].a[1]);
}

}  // namespace
