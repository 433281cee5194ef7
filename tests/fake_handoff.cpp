#include "fake_handoff.h"

#include "handoff.h"

std::vector<ParamSet> handedParams;
int handedExits;
std::atomic<int> handedCount;

void clearHandoffs(void)
{
    handedParams.clear();
    handedExits = 0;
    handedCount = 0;
}

void handoffParams(const float values[PARAM_COUNT])
{
    ParamSet set;
    for (int i = 0; i < PARAM_COUNT; i++)
        set[i] = values[i];
    handedParams.push_back(set);
    handedCount++;
}

void handoffExit(void)
{
    handedExits++;
}

int handoffOpen(void)
{
    return 0;
}
