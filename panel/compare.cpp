#include "compare.h"

#include "cascade_response.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

Cascade audibleCascade(const PanelChain &c)
{
    Cascade heard = c.cascade;
    heard.count = 0;
    for (int i = 0; i < c.cascade.count; i++)
        if (!c.tags[i].bypassed)
            heard.sections[heard.count++] = c.cascade.sections[i];
    if (heard.count == 0) {
        CascadeSection wire = {{1, 0, 0}, {1, 0, 0}};
        heard.sections[heard.count++] = wire;
    }
    return heard;
}

static double clampedDb(double db)
{
    if (std::isnan(db))
        return kCompareFloorDb;
    return db < kCompareFloorDb ? kCompareFloorDb : db > kCompareCeilingDb ? kCompareCeilingDb : db;
}

static double differenceAt(const Cascade &a, const Cascade &b, double hz)
{
    return clampedDb(cascadeResponse(a, hz).db) - clampedDb(cascadeResponse(b, hz).db);
}

static void addRootFrequencies(const Cascade &c, double nyquist, std::vector<double> *at)
{
    for (int i = 0; i < c.count; i++) {
        CascadeSectionRoots r = cascadeSectionRoots(c.sections[i]);
        for (int j = 0; j < 2 + r.nZeros; j++) {
            CascadeRoot root = j < 2 ? r.poles[j] : r.zeros[j - 2];
            double hz = fabs(atan2(root.im, root.re)) / (2 * M_PI) * c.fs;
            if (hz >= 0 && hz <= nyquist)
                at->push_back(hz);
        }
    }
}

Difference largestDifference(const Cascade &a, const Cascade &b)
{
    const double nyquist = a.fs / 2;
    std::vector<double> at;
    const int steps = 1024;
    for (int i = 0; i <= steps; i++) {
        at.push_back(nyquist * i / steps);
        at.push_back(nyquist * pow(1e-6, (double)i / steps));
    }
    addRootFrequencies(a, nyquist, &at);
    addRootFrequencies(b, nyquist, &at);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    std::vector<double> size(at.size());
    for (size_t i = 0; i < at.size(); i++)
        size[i] = fabs(differenceAt(a, b, at[i]));

    std::vector<size_t> order(at.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    size_t keep = std::min<size_t>(8, order.size());
    std::partial_sort(order.begin(), order.begin() + keep, order.end(),
                      [&](size_t x, size_t y) { return size[x] > size[y] || (size[x] == size[y] && x < y); });
    double bestHz = at[order[0]], bestSize = size[order[0]];
    const double g = (sqrt(5.0) - 1) / 2;
    for (size_t k = 0; k < keep && bestSize > 0; k++) {
        size_t i = order[k];
        double lo = at[i > 0 ? i - 1 : 0], hi = at[i + 1 < at.size() ? i + 1 : i];
        double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        double f1 = fabs(differenceAt(a, b, x1)), f2 = fabs(differenceAt(a, b, x2));
        for (int it = 0; it < 200 && hi - lo > 1e-12 * (hi + 1e-300); it++) {
            if (f1 >= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - g * (hi - lo);
                f1 = fabs(differenceAt(a, b, x1));
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + g * (hi - lo);
                f2 = fabs(differenceAt(a, b, x2));
            }
        }
        if (f1 > bestSize) {
            bestHz = x1;
            bestSize = f1;
        }
        if (f2 > bestSize) {
            bestHz = x2;
            bestSize = f2;
        }
    }
    Difference d = {bestHz, bestSize > 0 ? differenceAt(a, b, bestHz) : 0};
    if (bestSize == 0)
        d.hz = 0;
    return d;
}
