// The search, on the emulation's own stage functions one sample at a time.
#include "limit_cycle.h"

#include "emulate.h"

#include <cmath>
#include <cstring>

const char *cycleVerdictName(CycleVerdict v)
{
    switch (v) {
    case CYCLE_DIES:
        return "dies out";
    case CYCLE_STUCK:
        return "stuck";
    case CYCLE_OSCILLATES:
        return "oscillates";
    case CYCLE_UNDECIDED:
        return "undecided";
    case CYCLE_UNSTABLE:
        break;
    }
    return "unstable";
}

struct Runner {
    const Quantized *q;
    int k;
    Rounding r;
    int fixed, isFloat;
};

// One sample of zero input; the output as LSB or value.
static double step(const Runner &run, StageState *s)
{
    if (run.fixed) {
        int32_t v = 0;
        long over = 0;
        stageRunInt(run.q, run.k, run.r, s, &v, 1, &over);
        return v;
    }
    if (run.isFloat) {
        float v = 0;
        stageRunFloat(run.q, run.k, s, &v, 1);
        return v;
    }
    double v = 0;
    stageRunDouble(run.q, run.k, s, &v, 1);
    return v;
}

static int same(const StageState &a, const StageState &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

static int zero(const StageState &a)
{
    StageState z;
    memset(&z, 0, sizeof z);
    return same(a, z);
}

// From one start: the cycle it falls into.
static StageCycle fromStart(const Runner &run, StageState start, long maxSteps)
{
    StageCycle c;
    memset(&c, 0, sizeof c);
    StageState tortoise = start, hare = start;
    step(run, &hare);
    long power = 1, lam = 1, steps = 1;
    while (!same(tortoise, hare)) {
        if (steps >= maxSteps) {
            c.verdict = CYCLE_UNDECIDED;
            c.steps = steps;
            return c;
        }
        if (power == lam) {
            tortoise = hare;
            power *= 2;
            lam = 0;
        }
        step(run, &hare);
        lam++;
        steps++;
    }
    c.steps = steps + lam;
    c.period = lam;
    if (zero(hare)) {
        c.verdict = CYCLE_DIES;
        return c;
    }
    double most = 0;
    for (long i = 0; i < lam; i++) {
        double y = step(run, &hare);
        c.value = y;
        if (fabs(y) > most)
            most = fabs(y);
    }
    c.amplitude = most;
    c.verdict = most == 0 ? CYCLE_DIES : lam == 1 ? CYCLE_STUCK : CYCLE_OSCILLATES;
    return c;
}

// l1 norm of 1/A's impulse response, at most limit.
static double poleL1(Stage s, double limit)
{
    double y1 = 0, y2 = 0, sum = 0;
    for (int i = 0; i < (1 << 20) && sum < limit; i++) {
        double y = (i == 0) - s.a1 * y1 - s.a2 * y2;
        y2 = y1;
        y1 = y;
        sum += fabs(y);
        if (i > 64 && fabs(y) + fabs(y2) < 1e-12 * sum)
            break;
    }
    return sum;
}

static StageState startState(const Runner &run, double y1, double y2)
{
    StageState s;
    memset(&s, 0, sizeof s);
    if (run.fixed) {
        int shift = run.q->arith == ARITH_Q31X64 ? 32 : 0;
        s.y1 = (int64_t)((uint64_t)(int64_t)y1 << shift);
        s.y2 = (int64_t)((uint64_t)(int64_t)y2 << shift);
    } else if (kAriths[run.q->arith].structure == STRUCT_DF1) {
        s.f[2] = (float)y1;
        s.f[3] = (float)y2;
    } else if (run.isFloat) {
        s.f[0] = (float)y1;
        s.f[1] = (float)y2;
    } else {
        s.d[0] = y1;
        s.d[1] = y2;
    }
    return s;
}

static int worse(const StageCycle &a, const StageCycle &b)
{
    if (a.verdict == CYCLE_UNDECIDED || b.verdict == CYCLE_UNDECIDED)
        return a.verdict == CYCLE_UNDECIDED && b.verdict != CYCLE_UNDECIDED;
    if (a.amplitude != b.amplitude)
        return a.amplitude > b.amplitude;
    return a.period > b.period;
}

void findLimitCycles(const Quantized *q, Rounding r, long maxSteps, CycleReport *out)
{
    memset(out, 0, sizeof *out);
    out->stages = q->stages;
    out->worst = -1;
    const ArithInfo &info = kAriths[q->arith];
    for (int k = 0; k < q->stages; k++) {
        StageCycle &best = out->stage[k];
        Stage v = q->value[k];
        if (!(fabs(v.a2) < 1 && fabs(v.a1) < 1 + v.a2)) {
            best.verdict = CYCLE_UNSTABLE;
            continue;
        }
        Runner run = {q, k, r, info.fixedPoint, info.wordBits == 32};
        double full = info.fixedPoint ? (double)arithMaxInt(q->arith) : 1;
        double box = full;
        if (info.fixedPoint) {
            box = ceil(poleL1(v, full) * (r == ROUND_FLOOR ? 1 : 0.5)) + 1;
            if (box > full)
                box = full;
        }
        double small = info.fixedPoint ? 1 : ldexp(1.0, -24);
        const double starts[][2] = {{box, 0},    {0, box},    {box, box},   {box, -box}, {-box, 0},
                                    {-box, box}, {-box, -box}, {small, 0}, {-small, 0}, {small, small}};
        best.verdict = CYCLE_DIES;
        long steps = 0;
        for (const auto &st : starts) {
            StageCycle c = fromStart(run, startState(run, st[0], st[1]), maxSteps);
            steps += c.steps;
            c.startY1 = st[0];
            c.startY2 = st[1];
            if (c.verdict != CYCLE_DIES && (best.verdict == CYCLE_DIES || worse(c, best)))
                best = c;
        }
        best.steps = steps;
        if (best.verdict == CYCLE_STUCK || best.verdict == CYCLE_OSCILLATES || best.verdict == CYCLE_UNDECIDED)
            if (out->worst < 0 || worse(best, out->stage[out->worst]))
                out->worst = k;
    }
}
