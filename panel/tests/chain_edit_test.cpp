// The sections list's operations on a chain: what each does to the order,
// the tags and the selection, the ends it stops at, the last section that
// never goes, a design put in place; and a line with its gain as a section
// and back.
#include "chain_edit.h"

#include "analysis.h"
#include "panel_args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Sections told apart by b0 alone: 1, 2, 3 ...
CascadeSection numbered(int n)
{
    CascadeSection s = {{(double)n, 0, 0}, {1, 0, 0}};
    return s;
}

ChainPick pickOf(int count, int selected)
{
    ChainPick p;
    memset(&p, 0, sizeof p);
    p.chain.cascade.fs = 48000;
    p.chain.cascade.gain = 1;
    for (SectionTag &t : p.chain.tags)
        t = handTag();
    for (int i = 0; i < count; i++)
        p.chain.cascade.sections[p.chain.cascade.count++] = numbered(i + 1);
    p.selected = selected;
    return p;
}

// "1 2* 3": the sections by b0, the selected one starred, a bypassed one
// in brackets.
std::string order(const ChainPick &p)
{
    std::string s;
    for (int i = 0; i < p.chain.cascade.count; i++) {
        if (i)
            s += " ";
        std::string n = std::to_string((int)p.chain.cascade.sections[i].b[0]);
        if (p.chain.tags[i].bypassed)
            n = "[" + n + "]";
        s += n + (i == p.selected ? "*" : "");
    }
    return s;
}

TEST(ChainEdit, EachOperationOnTheOrderAndTheSelection)
{
    ChainPick p = pickOf(3, 1);
    EXPECT_EQ("1 2* 3", order(p));
    ASSERT_TRUE(chainAdd(&p, numbered(9), "peak"));
    EXPECT_EQ("1 2 9* 3", order(p));
    EXPECT_STREQ("peak", p.chain.tags[2].kind);
    ASSERT_TRUE(chainDuplicate(&p));
    EXPECT_EQ("1 2 9 9* 3", order(p));
    EXPECT_STREQ("peak", p.chain.tags[3].kind);
    ASSERT_TRUE(chainMove(&p, 1));
    EXPECT_EQ("1 2 9 3 9*", order(p));
    EXPECT_FALSE(chainMove(&p, 1)) << "already last";
    EXPECT_EQ("1 2 9 3 9*", order(p));
    chainToggleBypass(&p);
    EXPECT_EQ("1 2 9 3 [9]*", order(p));
    chainDelete(&p, numbered(0));
    EXPECT_EQ("1 2 9 3*", order(p)) << "the end deleted: the one before it selected";
    ASSERT_TRUE(chainSelect(&p, 1));
    chainDelete(&p, numbered(0));
    EXPECT_EQ("1 9* 3", order(p)) << "the one after it selected";
    ASSERT_TRUE(chainSelect(&p, 0));
    EXPECT_FALSE(chainMove(&p, -1));
    EXPECT_FALSE(chainSelect(&p, 3));
    EXPECT_FALSE(chainSelect(&p, -1));
    EXPECT_EQ("1* 9 3", order(p));
}

TEST(ChainEdit, TheLastSectionComesBackAsTheStart)
{
    ChainPick p = pickOf(1, 0);
    chainToggleBypass(&p);
    snprintf(p.chain.tags[0].kind, kSectionKindSize, "peak");
    chainDelete(&p, numbered(7));
    EXPECT_EQ("7*", order(p));
    EXPECT_STREQ("hand", p.chain.tags[0].kind);
}

TEST(ChainEdit, AFullChainTakesNoMore)
{
    ChainPick p = pickOf(kCascadeMaxSections, kCascadeMaxSections - 1);
    EXPECT_FALSE(chainAdd(&p, numbered(99), "hand"));
    EXPECT_FALSE(chainDuplicate(&p));
    EXPECT_EQ(kCascadeMaxSections, p.chain.cascade.count);
    char why[160];
    Cascade two = pickOf(2, 0).chain.cascade;
    EXPECT_FALSE(chainPutDesign(&p, two, "lowpass", 0, why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "64")) << why;
    // All of them replaced, it fits.
    EXPECT_TRUE(chainPutDesign(&p, two, "lowpass", 1, why, sizeof why));
    EXPECT_EQ(2, p.chain.cascade.count);
}

TEST(ChainEdit, ADesignInPlaceOfOneOrAll)
{
    Cascade design = pickOf(0, 0).chain.cascade;
    design.gain = 0.5;
    design.sections[design.count++] = numbered(7);
    design.sections[design.count++] = numbered(8);
    char why[160];
    ChainPick p = pickOf(3, 1);
    p.chain.tags[2].bypassed = 1;
    p.chain.cascade.gain = 3;
    ASSERT_TRUE(chainPutDesign(&p, design, "lr", 0, why, sizeof why));
    // 7 times the design's gain of 0.5: 3.5; the chain's own gain kept.
    EXPECT_EQ(3.5, p.chain.cascade.sections[1].b[0]);
    p.chain.cascade.sections[1].b[0] = 7;
    EXPECT_EQ("1 7* 8 [3]", order(p));
    EXPECT_STREQ("lr", p.chain.tags[2].kind);
    EXPECT_STREQ("hand", p.chain.tags[3].kind);
    EXPECT_EQ(3, p.chain.cascade.gain);

    p = pickOf(3, 2);
    ASSERT_TRUE(chainPutDesign(&p, design, "lr", 1, why, sizeof why));
    p.chain.cascade.sections[0].b[0] = 7;
    EXPECT_EQ("7* 8", order(p));
}

TEST(ChainEdit, ALineWithItsGainAndBack)
{
    const struct {
        Section line;
        double b0;
    } cases[] = {
        {{1000, 0.98f, 6000, 1}, 1},
        {{700, 0.9f, -1, -1}, 0.25},      // the fixed zeros
        {{300, 0.5f, 0, 0}, -2},          // zeros at the origin, the signal turned over
        {{5000, 0.5f, 0, 1}, 1e-3},       // a double zero at z = 1
    };
    for (const auto &c : cases) {
        CascadeSection s = sectionOfLine(c.line, c.b0);
        // The coefficients the viewer computes, times b0.
        SectionCoefficients k = sectionCoefficients(c.line);
        EXPECT_EQ(c.b0, s.b[0]);
        EXPECT_DOUBLE_EQ(c.b0 * (double)k.b1, s.b[1]);
        EXPECT_DOUBLE_EQ(-(double)k.a1, s.a[1]);
        Section back;
        double b0;
        char why[160];
        ASSERT_TRUE(lineOfSection(s, &back, &b0, why, sizeof why)) << why;
        EXPECT_EQ(c.b0, b0);
        // As near as the viewer's float coefficients name the pairs.
        EXPECT_NEAR(c.line.poleHz, back.poleHz, 1e-5 * c.line.poleHz + 1e-2);
        EXPECT_NEAR(c.line.poleRadius, back.poleRadius, 1e-6);
        EXPECT_NEAR(c.line.zeroHz, back.zeroHz, 1e-5 * fabs(c.line.zeroHz) + 1e-2);
        EXPECT_NEAR(c.line.zeroRadius, back.zeroRadius, 1e-6);
    }
    // A first-order part: two different real roots are no line.
    CascadeSection first = {{0.5, 0.5, 0}, {1, -0.5, 0}};
    Section line;
    double b0;
    char why[160] = "";
    EXPECT_FALSE(lineOfSection(first, &line, &b0, why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "real")) << why;
}

TEST(ChainEdit, RowsSayKindFrequencyAndBypass)
{
    ChainPick p = pickOf(0, 0);
    p.chain.cascade.fs = 44100;
    double w = 2 * M_PI * 1000 / 44100;
    p.chain.cascade.sections[0] = {{1, 0, 0}, {1, -2 * 0.9 * cos(w), 0.81}};
    p.chain.cascade.sections[1] = {{1, -2 * cos(2 * w), 1}, {1, 0, 0}};  // zeros only: their frequency
    p.chain.cascade.count = 2;
    snprintf(p.chain.tags[0].kind, kSectionKindSize, "peak");
    p.chain.tags[1].bypassed = 1;
    char row[80];
    sectionRowText(p.chain, 0, row, sizeof row);
    EXPECT_STREQ("1  peak  1000 Hz", row);
    sectionRowText(p.chain, 1, row, sizeof row);
    EXPECT_STREQ("2  hand  2000 Hz  (bypassed)", row);
}

}  // namespace
