// polezo-design sweep FROM TO --seconds S [--rate HZ] [--no-wait]: lines from
// one to the other, paced by the clock, for Polezo to draw as they come, or
// all at once for a reader that keeps the time itself (filter --lines).
#include "command.h"
#include "design.h"

#include <cerrno>
#include <cmath>
#include <ctime>

static const double kMaxSweepSeconds = 86400;  // a day
static const double kMaxSweepRate = 1000;      // lines a second, more than any display shows

static void addSeconds(struct timespec *t, double seconds)
{
    double whole = floor(seconds);
    t->tv_sec += (time_t)whole;
    t->tv_nsec += (long)((seconds - whole) * 1e9);
    if (t->tv_nsec >= 1000000000) {
        t->tv_sec++;
        t->tv_nsec -= 1000000000;
    }
}

// Line k is due at start + k / rate on the monotonic clock; a late line goes
// out at once and the ones after it keep their own times, so lateness never
// adds up and the last line comes at S seconds or as soon after as it can.
int runSweep(const Call &call)
{
    Section from, to;
    if (!parseLineArgument(call, "FROM", call.operands[0], 1, &from) ||
        !parseLineArgument(call, "TO", call.operands[1], 1, &to))
        return 2;
    double seconds = 0, rate = 60;
    if (!optionNumber(call, OPT_SECONDS, &seconds) || !optionNumber(call, OPT_RATE, &rate))
        return 2;
    if (!(seconds >= 0 && seconds <= kMaxSweepSeconds))
        return misuse(call, "--seconds: \"%s\" must be from 0 to %g", shown(call.value[OPT_SECONDS]).text,
                      kMaxSweepSeconds);
    if (!(rate > 0 && rate <= kMaxSweepRate))
        return misuse(call, "--rate: \"%s\" must be above 0 and at most %g lines per second",
                      shown(call.value[OPT_RATE]).text, kMaxSweepRate);
    if (sectionHasFixedZeros(from) != sectionHasFixedZeros(to))
        return misuse(call, "the fixed zeros (-1 -1) cannot move: give them at both ends or at neither");

    // Intervals, one line more; a sweep that lasts has at least one, so that
    // TO comes after the seconds given however low the rate.
    long lines = lround(seconds * rate);
    if (seconds > 0 && lines < 1)
        lines = 1;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long k = 0; k <= lines; k++) {
        double t = lines ? (double)k / lines : 1;
        if (k > 0 && !call.given[OPT_NO_WAIT]) {
            struct timespec due = start;
            addSeconds(&due, seconds * t);
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
            }
        }
        if (!printLine(sweepSection(from, to, t)))
            return 1;
        if (lines == 0)
            break;
    }
    return 0;
}
