// A stand-in for the main thread's side of the hand-off: it keeps every
// parameter set the reader hands over, and whether it asked for the end.
#ifndef POLEZO_FAKE_HANDOFF_H
#define POLEZO_FAKE_HANDOFF_H

#include "viewer_state.h"

#include <array>
#include <atomic>
#include <vector>

typedef std::array<float, PARAM_COUNT> ParamSet;

extern std::vector<ParamSet> handedParams;
extern int handedExits;
extern std::atomic<int> handedCount;  // handedParams.size(), for a thread that watches

void clearHandoffs(void);

#endif
