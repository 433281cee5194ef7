// Roots, responses, headroom and noise of stages given as numbers. The
// impulse responses are computed in double over a length the slowest pole
// decays in; the peaks on a grid of frequencies with the poles' own among
// them, the best refined.
#include "quantized.h"

#include "emulate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>

typedef long double LD;
static const LD kPiL = 3.141592653589793238462643383279502884L;

static StageRoot makeRoot(LD re, LD im, double rate)
{
    StageRoot r;
    r.re = (double)re;
    r.im = (double)im;
    r.radius = (double)sqrtl(re * re + im * im);
    r.hz = (double)(atan2l(im, re) / (2 * kPiL) * rate);
    return r;
}

// Roots of c0 z^2 + c1 z + c2, c0 != 0, neither losing digits to
// cancellation: the larger by the usual formula, the other from the product.
static void quadraticRoots(LD c0, LD c1, LD c2, double rate, StageRoot out[2])
{
    LD disc = c1 * c1 - 4 * c0 * c2;
    if (disc < 0) {
        LD re = -c1 / (2 * c0), im = sqrtl(-disc) / (2 * fabsl(c0));
        out[0] = makeRoot(re, im, rate);
        out[1] = makeRoot(re, -im, rate);
        out[0].radius = out[1].radius = (double)sqrtl(c2 / c0);
        return;
    }
    LD q = -(c1 + copysignl(sqrtl(disc), c1)) / 2;
    LD x1 = q / c0, x2 = q != 0 ? c2 / q : 0;
    if (x2 > x1) {
        LD t = x1;
        x1 = x2;
        x2 = t;
    }
    out[0] = makeRoot(x1, 0, rate);
    out[1] = makeRoot(x2, 0, rate);
}

StageRoots stageRoots(Stage s, double rate)
{
    StageRoots r;
    memset(&r, 0, sizeof r);
    quadraticRoots(1, s.a1, s.a2, rate, r.poles);
    if (s.b0 != 0) {
        quadraticRoots(s.b0, s.b1, s.b2, rate, r.zeros);
        r.zeroCount = 2;
    } else if (s.b1 != 0) {
        r.zeros[0] = makeRoot(-(LD)s.b2 / s.b1, 0, rate);
        r.zeroCount = 1;
    } else {
        r.zeroCount = 0;
        r.silent = s.b2 == 0;
    }
    return r;
}

int stageStable(Stage s)
{
    return fabs(s.a2) < 1 && fabs(s.a1) < 1 + s.a2;
}

// ---- responses ------------------------------------------------------------

struct Half {
    LD s, u, sinw;   // sin^2(w/2), cos^2(w/2), sin w
};

static Half half(double hz, double rate)
{
    LD sh = sinl(kPiL * hz / rate), ch = sinl(kPiL * (rate / 2 - hz) / rate);
    Half h = {sh * sh, ch * ch, 2 * sh * ch};
    return h;
}

// |c0 + c1 e^-jw + c2 e^-2jw|^2 = (c0 + c1 + c2)^2 - 4 s (c0 c1 + c1 c2 + 4 c0 c2) + 16 c0 c2 s^2,
// or the same in u with c1 negated. In long double for the responses; the
// headroom's peaks take double, where the sums of the target's numbers
// (integers over a power of two) are still exact.
template <typename T, typename H>
static T quadPower(T c0, T c1, T c2, H h)
{
    T p;
    if (h.s <= h.u) {
        LD k = c0 + c1 + c2;
        p = k * k - 4 * h.s * (c0 * c1 + c1 * c2 + 4 * c0 * c2) + 16 * c0 * c2 * h.s * h.s;
    } else {
        LD k = c0 - c1 + c2;
        p = k * k - 4 * h.u * (-c0 * c1 - c1 * c2 + 4 * c0 * c2) + 16 * c0 * c2 * h.u * h.u;
    }
    return p > 0 ? p : 0;
}

static LD quadAngle(LD c0, LD c1, LD c2, Half h)
{
    LD re, im;
    if (h.s <= h.u) {
        re = (c0 + c1 + c2) - 2 * h.s * (c1 + 4 * c2 * (1 - h.s));
        im = -h.sinw * ((c1 + 2 * c2) - 4 * c2 * h.s);
    } else {
        re = (c0 - c1 + c2) + 2 * h.u * (c1 - 4 * c2 * (1 - h.u));
        im = -h.sinw * ((c1 - 2 * c2) + 4 * c2 * h.u);
    }
    return atan2l(im, re);
}

CascadePoint cascadeResponse(const Stage *s, int n, double hz, double rate)
{
    Half h = half(hz, rate);
    LD num = 1, den = 1, phase = 0;
    for (int k = 0; k < n; k++) {
        num *= quadPower<LD>(s[k].b0, s[k].b1, s[k].b2, h);
        den *= quadPower<LD>(1, s[k].a1, s[k].a2, h);
        phase += quadAngle(s[k].b0, s[k].b1, s[k].b2, h) - quadAngle(1, s[k].a1, s[k].a2, h);
    }
    phase = fmodl(phase, 2 * kPiL);
    if (phase > kPiL)
        phase -= 2 * kPiL;
    else if (phase <= -kPiL)
        phase += 2 * kPiL;
    // A silent numerator stays silent over poles on the circle.
    double db = num == 0 ? -INFINITY : (double)(10 * log10l(num / den));
    CascadePoint p = {db, (double)(phase * 180 / kPiL)};
    return p;
}

double cascadeMagnitudeDb(const Stage *s, int n, double hz, double rate)
{
    Half h = half(hz, rate);
    LD num = 1, den = 1;
    for (int k = 0; k < n; k++) {
        num *= quadPower<LD>(s[k].b0, s[k].b1, s[k].b2, h);
        den *= quadPower<LD>(1, s[k].a1, s[k].a2, h);
    }
    return num == 0 ? -INFINITY : (double)(10 * log10l(num / den));
}

// ---- impulse responses --------------------------------------------------

// Long enough for the slowest pole to fall by 1e-9, a repeated one too;
// at most maxLength, *truncated set when that is short of it.
static int impulseLength(const Stage *s, int n, int maxLength, int *truncated)
{
    double worst = 0;
    for (int k = 0; k < n; k++) {
        StageRoots r = stageRoots(s[k], 1);
        for (int i = 0; i < 2; i++)
            if (r.poles[i].radius > worst)
                worst = r.poles[i].radius;
    }
    *truncated = 0;
    if (!(worst < 1)) {
        *truncated = 1;
        return maxLength;
    }
    double len = worst > 0 ? 1.2 * log(1e-9) / log(worst) + 64 : 64;
    if (len < 2048)
        len = 2048;   // two of TailSum's blocks at least
    if (len > maxLength) {
        *truncated = 1;
        return maxLength;
    }
    return (int)len;
}

// A sum of a decaying sequence, whose tail past the samples run is
// extrapolated from its last two blocks: the ratio of their sums is the
// decay over a block of what is left ringing.
struct TailSum {
    static const int kBlock = 1024;
    double total = 0, block = 0, last = 0, before = 0;
    int in = 0;
    void add(double v)
    {
        total += v;
        block += v;
        if (++in == kBlock) {
            before = last;
            last = block;
            block = 0;
            in = 0;
        }
    }
    double sum(int extrapolate) const
    {
        if (!extrapolate || !(before > 0))
            return total;
        double ratio = last / before;
        return ratio < 1 ? total + last * ratio / (1 - ratio) : INFINITY;
    }
};

// ---- headroom -----------------------------------------------------------

enum { NODE_OUT, NODE_W, NODE_D1, NODE_D2, NODE_COUNT };

struct HalfD {
    double s, u;
};

// |node / input|^2 at one frequency for the first n stages and their nodes.
static void nodePowers(const Stage *s, int n, HalfD h, double out[][NODE_COUNT])
{
    double before = 1;
    for (int k = 0; k < n; k++) {
        const Stage &t = s[k];
        double pa = quadPower(1.0, t.a1, t.a2, h);
        double pb = quadPower(t.b0, t.b1, t.b2, h);
        double pd1 = quadPower(t.b1 - t.a1 * t.b0, t.b2 - t.a2 * t.b0, 0.0, h);
        double pd2 = quadPower(t.b2 - t.a2 * t.b0, t.a1 * t.b2 - t.a2 * t.b1, 0.0, h);
        out[k][NODE_OUT] = before * pb / pa;
        out[k][NODE_W] = before / pa;
        out[k][NODE_D1] = before * pd1 / pa;
        out[k][NODE_D2] = before * pd2 / pa;
        before *= pb / pa;
    }
}

static HalfD halfD(double f)
{
    const double pi = 3.14159265358979323846;
    double sh = sin(pi * f), ch = sin(pi * (0.5 - f));
    HalfD h = {sh * sh, ch * ch};
    return h;
}

static double nodePower(const Stage *s, int k, int node, double f)
{
    double p[kMaxStages][NODE_COUNT];
    nodePowers(s, k + 1, halfD(f), p);
    return p[k][node];
}

// The frequencies looked at, the rate taken as 1: evenly spaced, log-spaced
// from 1 Hz at 44100, and every pole's.
static std::vector<double> peakGrid(const Stage *s, int n)
{
    std::vector<double> g;
    const int kEven = 128, kLog = 128;
    for (int i = 0; i <= kEven; i++)
        g.push_back(0.5 * i / kEven);
    for (int i = 0; i < kLog; i++)
        g.push_back(pow(0.5 * 44100, (double)i / kLog) / 44100);
    for (int k = 0; k < n; k++) {
        StageRoots r = stageRoots(s[k], 1);
        for (int i = 0; i < 2; i++)
            if (r.poles[i].hz >= 0)
                g.push_back(r.poles[i].hz);
    }
    std::sort(g.begin(), g.end());
    return g;
}

void cascadeHeadroom(const Stage *s, int n, Headroom *out, int maxLength)
{
    memset(out, 0, sizeof *out);
    out->stages = n;
    std::vector<double> grid = peakGrid(s, n);
    double p[kMaxStages][NODE_COUNT], best[kMaxStages][NODE_COUNT];
    size_t at[kMaxStages][NODE_COUNT];
    for (int k = 0; k < n; k++)
        for (int j = 0; j < NODE_COUNT; j++)
            best[k][j] = -1, at[k][j] = 0;
    for (size_t i = 0; i < grid.size(); i++) {
        nodePowers(s, n, halfD(grid[i]), p);
        for (int k = 0; k < n; k++)
            for (int j = 0; j < NODE_COUNT; j++)
                if (!(p[k][j] <= best[k][j])) {
                    best[k][j] = p[k][j];
                    at[k][j] = i;
                }
    }
    // A peak sharper than the grid: golden-section search between the best
    // point's neighbours.
    for (int k = 0; k < n; k++)
        for (int j = 0; j < NODE_COUNT; j++) {
            size_t i = at[k][j];
            double lo = i > 0 ? grid[i - 1] : 0, hi = i + 1 < grid.size() ? grid[i + 1] : 0.5;
            const double g = 0.6180339887498949;
            double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
            double p1 = nodePower(s, k, j, m1), p2 = nodePower(s, k, j, m2);
            for (int it = 0; it < 40 && hi - lo > 1e-13; it++) {
                if (p1 > p2) {
                    hi = m2, m2 = m1, p2 = p1;
                    m1 = hi - g * (hi - lo);
                    p1 = nodePower(s, k, j, m1);
                } else {
                    lo = m1, m1 = m2, p1 = p2;
                    m2 = lo + g * (hi - lo);
                    p2 = nodePower(s, k, j, m2);
                }
            }
            double v = p1 > p2 ? p1 : p2;
            if (v > best[k][j])
                best[k][j] = v;
        }

    int len = impulseLength(s, n, maxLength, &out->estimated);
    std::vector<double> f(len, 0.0);
    f[0] = 1;
    for (int k = 0; k < n; k++) {
        const Stage &t = s[k];
        TailSum l1[NODE_COUNT];
        double w1 = 0, w2 = 0, d1 = 0, d2 = 0;
        for (int i = 0; i < len; i++) {
            double x = f[i];
            double w = x - t.a1 * w1 - t.a2 * w2;
            w2 = w1;
            w1 = w;
            double y = t.b0 * x + d1;
            d1 = t.b1 * x - t.a1 * y + d2;
            d2 = t.b2 * x - t.a2 * y;
            l1[NODE_OUT].add(fabs(y));
            l1[NODE_W].add(fabs(w));
            l1[NODE_D1].add(fabs(d1));
            l1[NODE_D2].add(fabs(d2));
            f[i] = y;
        }
        NodeGain *g[NODE_COUNT] = {&out->stage[k].out, &out->stage[k].w, &out->stage[k].d1, &out->stage[k].d2};
        for (int j = 0; j < NODE_COUNT; j++) {
            g[j]->peak = sqrt(best[k][j]);
            g[j]->l1 = l1[j].sum(out->estimated);
        }
    }
}

// ---- noise --------------------------------------------------------------

struct Gains {
    double energy, sum;
    double lag1, lag2;   // the impulse response's autocorrelation one and two samples apart
};

// For each stage k: the noise gain (energy, and the DC gain from the
// coefficients) from its own feedback node to the output, 1/A_k then every
// later stage, and from its output to the output, every later stage.
static void noiseGains(const Stage *s, int n, int maxLength, Gains fed[], Gains passed[])
{
    int truncated;
    int len = impulseLength(s, n, maxLength, &truncated);
    std::vector<double> t(len, 0.0);
    t[0] = 1;
    double dcAfter = 1;   // the later stages' DC gain
    for (int k = n - 1; k >= 0; k--) {
        const Stage &st = s[k];
        TailSum pe, fe, f1, f2;
        double y1 = 0, y2 = 0, x1 = 0, x2 = 0, h1 = 0, h2 = 0;
        for (int i = 0; i < len; i++) {
            double x = t[i];
            pe.add(x * x);
            double y = x - st.a1 * y1 - st.a2 * y2;
            f1.add(y * y1);
            f2.add(y * y2);
            y2 = y1;
            y1 = y;
            fe.add(y * y);
            double h = st.b0 * x + st.b1 * x1 + st.b2 * x2 - st.a1 * h1 - st.a2 * h2;
            x2 = x1;
            x1 = x;
            h2 = h1;
            h1 = h;
            t[i] = h;
        }
        double a = 1 + st.a1 + st.a2, b = st.b0 + st.b1 + st.b2;
        passed[k] = {pe.sum(truncated), dcAfter, 0, 0};
        fed[k] = {fe.sum(truncated), dcAfter / a, f1.sum(truncated), f2.sum(truncated)};
        dcAfter *= b / a;
    }
}

double noiseFloorDbfs(const Quantized *q, Rounding r, int maxLength)
{
    const ArithInfo &info = kAriths[q->arith];
    if (!info.fixedPoint)
        return NAN;
    int n = q->stages;
    Gains fed[kMaxStages], passed[kMaxStages];
    noiseGains(q->value, n, maxLength, fed, passed);
    // Each quantizer drops s bits of a value whose unit after the drop is
    // u: its error takes 2^s evenly spaced values, in (-u, 0] for floor and
    // (-u/2, u/2] for nearest, whose variance is u^2 (1 - 2^-2s) / 12 and
    // whose mean is -u (1 - 2^-s) / 2 or u 2^-(s+1).
    struct Quantizer {
        double var, mean;
    };
    auto quantizer = [r](double u, int s) {
        double f = ldexp(1.0, -s);
        Quantizer qz = {u * u * (1 - f * f) / 12, r == ROUND_FLOOR ? -u * (1 - f) / 2 : u * f / 2};
        return qz;
    };
    double unit = ldexp(1.0, 1 - info.wordBits);   // a sample's
    double power = 0, dc = 0;
    for (int k = 0; k < n; k++) {
        if (q->arith == ARITH_Q31X64) {
            // Two products' shifts by 32 in the accumulator's unit go round
            // the loop; the output's shift goes on to the next stage only.
            Quantizer loop = quantizer(ldexp(1.0, -(62 - q->postShift)), 32);
            Quantizer outq = quantizer(unit, 31 - q->postShift);
            power += 2 * loop.var * fed[k].energy + outq.var * passed[k].energy;
            dc += 2 * loop.mean * fed[k].sum + outq.mean * passed[k].sum;
        } else {
            Quantizer outq = quantizer(unit, info.wordBits - 1 - q->postShift);
            power += outq.var * fed[k].energy;
            dc += outq.mean * fed[k].sum;
        }
    }
    return 10 * log10(power + dc * dc);
}

// How a value's magnitude falls into the binades below 2^top: p[i] the
// probability of [2^(top-1-i), 2^(top-i)), where the ulp of a float of
// `bits` significant bits is 2^(top-i-bits); v uniform in [-l, l], or
// normal of deviation l. What lies below the last binade counts as exact.
enum { kBinades = 64 };
static void binades(double l, int uniform, int top, double p[kBinades])
{
    for (int i = 0; i < kBinades; i++) {
        double a = ldexp(1.0, top - 1 - i), b = ldexp(1.0, top - i);
        if (!(l > 0))
            p[i] = 0;
        else
            p[i] = uniform ? (std::min(b, l) - std::min(a, l)) / l : erf(b / (l * M_SQRT2)) - erf(a / (l * M_SQRT2));
    }
}

// The variance of a product's rounding error: ulp^2 / 12 over the
// binades of the exact product.
static double productErrorVariance(double l, int uniform, int top, int bits)
{
    double p[kBinades], v = 0;
    binades(l, uniform, top, p);
    for (int i = 0; i < kBinades; i++)
        v += p[i] * ldexp(1.0, 2 * (top - i - bits)) / 12;
    return v;
}

// A sum's: the exact sum of two floats is a multiple of the smaller one's
// ulp, so rounding it to the result's ulp u errs by (u^2 - ulp_min^2) / 12
// on average where u is the larger, and not at all where it is not (an
// addition that cancels is exact). The result and the smaller term taken
// as independent, each spread as its deviation says.
static double sumErrorVariance(double lr, double la, double lb, int top, int bits)
{
    double pr[kBinades], pa[kBinades], pb[kBinades], pm[kBinades];
    binades(lr, 0, top, pr);
    binades(la, 0, top, pa);
    binades(lb, 0, top, pb);
    // The smaller magnitude is at least binade i's floor with the
    // product of the two tails.
    double ta = 0, tb = 0, before = 0;
    for (int i = 0; i < kBinades; i++) {
        ta += pa[i], tb += pb[i];
        pm[i] = ta * tb - before;
        before = ta * tb;
    }
    double v = 0;
    for (int i = 0; i < kBinades; i++) {
        double ui = ldexp(1.0, 2 * (top - i - bits)), below = 0;
        // j > i: the smaller term's ulp below the result's; past the last
        // binade, an ulp of nothing.
        double rest = 1;
        for (int j = 0; j <= i; j++)
            rest -= pm[j];
        for (int j = i + 1; j < kBinades; j++) {
            below += pm[j] * (ui - ldexp(1.0, 2 * (top - j - bits)));
            rest -= pm[j];
        }
        below += (rest > 0 ? rest : 0) * ui;
        v += pr[i] * below / 12;
    }
    return v;
}

static int exactMultiplier(double c)
{
    int e;
    return c == 0 || fabs(frexp(c, &e)) == 0.5;
}

double floatNoiseFloorDbfs(const Quantized *q, double level, int maxLength)
{
    const ArithInfo &info = kAriths[q->arith];
    if (info.fixedPoint)
        return NAN;
    int bits = info.wordBits == 32 ? 24 : 53;
    int df1 = info.structure == STRUCT_DF1;
    int n = q->stages;
    Gains fed[kMaxStages], passed[kMaxStages];
    noiseGains(q->value, n, maxLength, fed, passed);
    int truncated;
    int len = impulseLength(q->value, n, maxLength, &truncated);
    // The impulse response at each stage's input, then every node of it.
    std::vector<double> u(len, 0.0);
    u[0] = 1;
    double variance = level * level / 3;   // of the input
    double power = 0;
    for (int k = 0; k < n; k++) {
        const double *c = q->d[k];   // CMSIS's order and sign
        double b0, b1, b2, a1, a2;
        if (info.wordBits == 32)
            b0 = q->f[k][0], b1 = q->f[k][1], b2 = q->f[k][2], a1 = q->f[k][3], a2 = q->f[k][4];
        else
            b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        // The nodes: the five products (of x, x1, x2, y1, y2; DF2T: b0 x,
        // b1 x, b2 x, a1 y, a2 y), then the four sums in the order the
        // code adds.
        enum { P0, P1, P2, P3, P4, S1, S2, S3, S4, NODES };
        TailSum e[NODES], ein, eout;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, d1 = 0, d2 = 0;
        for (int i = 0; i < len; i++) {
            double x = u[i], v[NODES];
            if (df1) {
                v[P0] = b0 * x, v[P1] = b1 * x1, v[P2] = b2 * x2, v[P3] = a1 * y1, v[P4] = a2 * y2;
                v[S1] = v[P0] + v[P1], v[S2] = v[S1] + v[P2], v[S3] = v[S2] + v[P3], v[S4] = v[S3] + v[P4];
                x2 = x1, x1 = x, y2 = y1, y1 = v[S4];
                u[i] = v[S4];
            } else {
                double y = b0 * x + d1;
                v[P0] = b0 * x, v[S1] = y;
                v[P1] = b1 * x, v[S2] = v[P1] + d2;            // b1 x + d2
                v[P3] = a1 * y, v[S3] = v[S2] + v[P3];         // d1
                v[P2] = b2 * x, v[P4] = a2 * y, v[S4] = v[P2] + v[P4];   // d2
                d1 = v[S3], d2 = v[S4];
                u[i] = y;
            }
            for (int j = 0; j < NODES; j++)
                e[j].add(v[j] * v[j]);
            ein.add(x * x);
            eout.add(u[i] * u[i]);
        }
        double energy[NODES];
        for (int j = 0; j < NODES; j++)
            energy[j] = e[j].sum(truncated);
        // The terms each sum adds, by node; DF2T's second terms are the
        // states d1 and d2 of the sample before.
        double d2Before = energy[S4];
        double addends[4][2] = {{energy[P0], df1 ? energy[P1] : energy[S3]},
                                {df1 ? energy[S1] : energy[P1], df1 ? energy[P2] : d2Before},
                                {energy[S2], energy[P3]},
                                {df1 ? energy[S3] : energy[P2], energy[P4]}};
        // Binades counted down from above the largest node's deviations.
        double largest = level;
        for (int j = 0; j < NODES; j++)
            largest = std::max(largest, sqrt(variance * energy[j]));
        int top;
        frexp(8 * largest, &top);
        // The products: b0, b1, b2 times the stage's input, a1 and a2 times
        // its output, each product's error reaching the output d samples
        // after the value it multiplies (d the coefficient's index in its
        // group). Two coefficients of a group a power of two apart err
        // alike, that power apart, as rounding scales by it (a cookbook
        // numerator's b1 = -2 b0 = -2 b2): their errors go through the
        // FIR they make, whose noise gain the autocorrelation gives.
        double inDev = sqrt(variance * ein.sum(truncated)), outDev = sqrt(variance * eout.sum(truncated));
        struct Group {
            double c[3];
            double dev;
            int uniform;
        } groups[2] = {{{b0, b1, b2}, inDev, k == 0}, {{0, a1, a2}, outDev, 0}};
        double lag[3] = {fed[k].energy, fed[k].lag1, fed[k].lag2};
        double errors = 0, gained = 0;
        for (const Group &g : groups) {
            int done[3] = {0, 0, 0};
            for (int d = 0; d < 3; d++) {
                if (done[d] || exactMultiplier(g.c[d]))
                    continue;
                double ratio[3] = {0, 0, 0};
                for (int e = d; e < 3; e++)
                    if (!done[e] && g.c[e] != 0 && exactMultiplier(g.c[e] / g.c[d])) {
                        ratio[e] = g.c[e] / g.c[d];
                        done[e] = 1;
                    }
                double fir = 0;
                for (int i = 0; i < 3; i++)
                    for (int j = 0; j < 3; j++)
                        fir += ratio[i] * ratio[j] * lag[abs(i - j)];
                double spread = g.uniform ? fabs(g.c[d]) * level : fabs(g.c[d]) * g.dev;
                gained += productErrorVariance(spread, g.uniform, top, bits) * fir;
            }
        }
        for (int j = S1; j <= S4; j++)
            if (addends[j - S1][0] > 0 && addends[j - S1][1] > 0)
                errors += sumErrorVariance(sqrt(variance * energy[j]), sqrt(variance * addends[j - S1][0]),
                                           sqrt(variance * addends[j - S1][1]), top, bits);
        power += errors * fed[k].energy + gained;
    }
    return 10 * log10(power);
}

double noiseTestLevel(const Quantized *q)
{
    static Headroom h;
    cascadeHeadroom(q->value, q->stages, &h);
    double worst = 1;
    for (int k = 0; k < q->stages; k++)
        if (h.stage[k].out.l1 > worst)
            worst = h.stage[k].out.l1;
    return 0.5 / worst;
}

double measuredNoiseDbfs(const Quantized *q, Rounding r, int samples)
{
    const ArithInfo &info = kAriths[q->arith];
    int n = q->stages;
    double level = noiseTestLevel(q);
    int truncated;
    int skip = impulseLength(q->value, n, kExactImpulse, &truncated);
    if (skip > samples / 2)
        skip = samples / 2;

    TargetFilter *f = (TargetFilter *)calloc(1, sizeof *f);
    targetStart(f, q, r);
    std::vector<double> in(samples), out(samples);
    uint64_t seed = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < samples; i++) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        double u = (double)(seed >> 11) / 9007199254740992.0 * 2 - 1;
        int clipped;
        double v = u * level;
        in[i] = info.fixedPoint ? ldexp((double)toFixed(q->arith, v, &clipped), 1 - info.wordBits)
                                : (double)(float)v;
    }
    targetProcess(f, in.data(), out.data(), samples);
    free(f);

    std::vector<LD> ref(in.begin(), in.end());
    for (int k = 0; k < n; k++) {
        const Stage &s = q->value[k];
        LD x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int i = 0; i < samples; i++) {
            LD x = ref[i];
            LD y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            ref[i] = y;
        }
    }
    LD power = 0;
    for (int i = skip; i < samples; i++) {
        LD e = (LD)out[i] - ref[i];
        power += e * e;
    }
    return (double)(10 * log10l(power / (samples - skip)));
}
