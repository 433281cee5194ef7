#include "chain_edit.h"

#include "analysis.h"
#include "cascade.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CascadeSection sectionOfLine(Section line, double b0)
{
    CascadeSection s = cascadeSectionOfLine(line);
    for (double &b : s.b)
        b *= b0;
    return s;
}

int lineOfSection(const CascadeSection &s, Section *line, double *b0, char *why, int size)
{
    if (!cascadeSectionLine(s, line, why, size))
        return 0;
    *b0 = s.b[0];
    return 1;
}

static void setKind(SectionTag *t, const char *kind)
{
    memset(t, 0, sizeof *t);
    snprintf(t->kind, sizeof t->kind, "%s", isPanelWord(kind) ? kind : "hand");
}

// Room at `at` for one more, the rest moved down.
static void openAt(PanelChain *c, int at)
{
    Cascade &k = c->cascade;
    for (int i = k.count; i > at; i--) {
        k.sections[i] = k.sections[i - 1];
        c->tags[i] = c->tags[i - 1];
    }
    k.count++;
}

int chainAdd(ChainPick *p, const CascadeSection &s, const char *kind)
{
    if (p->chain.cascade.count >= kCascadeMaxSections)
        return 0;
    int at = p->selected + 1;
    openAt(&p->chain, at);
    p->chain.cascade.sections[at] = s;
    setKind(&p->chain.tags[at], kind);
    p->selected = at;
    return 1;
}

int chainDuplicate(ChainPick *p)
{
    if (p->chain.cascade.count >= kCascadeMaxSections)
        return 0;
    int at = p->selected + 1;
    openAt(&p->chain, at);
    p->chain.cascade.sections[at] = p->chain.cascade.sections[at - 1];
    p->chain.tags[at] = p->chain.tags[at - 1];
    p->selected = at;
    return 1;
}

void chainDelete(ChainPick *p, const CascadeSection &start)
{
    Cascade &k = p->chain.cascade;
    if (k.count <= 1) {
        k.count = 1;
        k.sections[0] = start;
        p->chain.tags[0] = handTag();
        p->selected = 0;
        return;
    }
    for (int i = p->selected; i + 1 < k.count; i++) {
        k.sections[i] = k.sections[i + 1];
        p->chain.tags[i] = p->chain.tags[i + 1];
    }
    k.count--;
    memset(&k.sections[k.count], 0, sizeof k.sections[k.count]);
    p->chain.tags[k.count] = handTag();
    if (p->selected >= k.count)
        p->selected = k.count - 1;
}

int chainMove(ChainPick *p, int by)
{
    int to = p->selected + by;
    Cascade &k = p->chain.cascade;
    if (to < 0 || to >= k.count || (by != 1 && by != -1))
        return 0;
    CascadeSection s = k.sections[to];
    k.sections[to] = k.sections[p->selected];
    k.sections[p->selected] = s;
    SectionTag t = p->chain.tags[to];
    p->chain.tags[to] = p->chain.tags[p->selected];
    p->chain.tags[p->selected] = t;
    p->selected = to;
    return 1;
}

void chainToggleBypass(ChainPick *p)
{
    SectionTag &t = p->chain.tags[p->selected];
    t.bypassed = !t.bypassed;
}

int chainSelect(ChainPick *p, int i)
{
    if (i < 0 || i >= p->chain.cascade.count)
        return 0;
    p->selected = i;
    return 1;
}

int chainPutDesign(ChainPick *p, const Cascade &design, const char *kind, int all, char *why, int size)
{
    Cascade &k = p->chain.cascade;
    int keep = all ? 0 : k.count - 1;
    if (design.count < 1 || keep + design.count > kCascadeMaxSections) {
        snprintf(why, size, "the design's %d sections and the %d kept would be more than the %d a cascade holds",
                 design.count, keep, kCascadeMaxSections);
        return 0;
    }
    ChainPick out = *p;
    Cascade &o = out.chain.cascade;
    int at = all ? 0 : p->selected;
    o.count = 0;
    if (!all)
        for (int i = 0; i < at; i++) {
            o.sections[o.count] = k.sections[i];
            out.chain.tags[o.count++] = p->chain.tags[i];
        }
    for (int i = 0; i < design.count; i++) {
        o.sections[o.count] = design.sections[i];
        if (i == 0)
            for (double &b : o.sections[o.count].b)
                b *= design.gain;
        setKind(&out.chain.tags[o.count++], kind);
    }
    if (!all)
        for (int i = at + 1; i < k.count; i++) {
            o.sections[o.count] = k.sections[i];
            out.chain.tags[o.count++] = p->chain.tags[i];
        }
    for (int i = o.count; i < kCascadeMaxSections; i++) {
        memset(&o.sections[i], 0, sizeof o.sections[i]);
        out.chain.tags[i] = handTag();
    }
    out.selected = at;
    *p = out;
    return 1;
}

double sectionRowHz(const CascadeSection &s, double fs)
{
    CascadeSectionRoots r = cascadeSectionRoots(s);
    CascadeRoot root = r.poles[0];
    if (root.im == 0 && r.nZeros == 2 && r.zeros[0].im != 0)
        root = r.zeros[0];
    return fabs(atan2(root.im, root.re)) / (2 * M_PI) * fs;
}

void sectionRowText(const PanelChain &c, int i, char *buf, int size)
{
    double hz = sectionRowHz(c.cascade.sections[i], c.cascade.fs);
    snprintf(buf, size, "%d  %s  %.5g Hz%s", i + 1, c.tags[i].kind, fabs(hz) < 5e-5 ? 0.0 : hz,
             c.tags[i].bypassed ? "  (bypassed)" : "");
}
