#include "target_analysis.h"

#include <cmath>

void analyzeTarget(const Stage *stages, int n, Arith a, Rounding r, double rate, const double *hz, double *db,
                   int points, long cycleSteps, TargetAnalysis *out)
{
    out->ok = quantizeCascade(stages, n, a, &out->q, out->why, sizeof out->why);
    if (!out->ok)
        return;
    const Quantized &q = out->q;
    out->stable = 1;
    for (int k = 0; k < n; k++) {
        out->roots[k] = stageRoots(q.value[k], rate);
        out->stable = out->stable && stageStable(q.value[k]);
    }
    for (int i = 0; i < points; i++)
        db[i] = cascadeMagnitudeDb(q.value, n, hz[i], rate);
    cascadeHeadroom(q.value, n, &out->headroom, kFrameImpulse);
    findLimitCycles(&q, r, cycleSteps, &out->cycles);
    out->noiseDbfs = out->stable ? noiseFloorDbfs(&q, r, kFrameImpulse) : NAN;
}
