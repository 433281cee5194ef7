#include "workloads.h"

#include "filter.h"

#include <cmath>
#include <cstdio>

const char kEndMark[] = "/polezo-probe: end of stream\n";

static std::string parameterLine(const float *set)
{
    char buf[128];
    snprintf(buf, sizeof buf, "%g %g %g %g\n", set[0], set[1], set[2], set[3]);
    return buf;
}

static std::string gnuplotPreamble(void)
{
    std::string s = "set terminal x11 size 640,180 noraise\nset key off\nset tics font ',7'\n$circle << EOD\n";
    char buf[64];
    for (int i = 0; i <= 128; i++) {
        double a = i * kTwoPi / 128;
        snprintf(buf, sizeof buf, "%.6f %.6f\n", cos(a), sin(a));
        s += buf;
    }
    return s + "EOD\n";
}

static std::string gnuplotMarks(const char *name, double freq, double radius)
{
    double a = freq / kSampleRate * kTwoPi;
    char buf[128];
    snprintf(buf, sizeof buf, "$%s << EOD\n%.6f %.6f\n%.6f %.6f\nEOD\n", name, radius * cos(a), radius * sin(a),
             radius * cos(a), -radius * sin(a));
    return buf;
}

// The classic way to feed gnuplot: whole text data blocks over the pipe,
// then the plot commands that use them.
static std::string gnuplotUpdate(const float *set)
{
    auto a = poleCoefficients(set[POLE_FREQ], set[POLE_RADIUS]);
    bool fixedZeros = isFixedZeroPair(set[ZERO_FREQ], set[ZERO_RADIUS]);
    auto b = fixedZeros ? fixedZeroCoefficients() : zeroCoefficients(set[ZERO_FREQ], set[ZERO_RADIUS]);
    float response[kTraceSamples];
    impulseResponse(a, b, response);

    std::string s = "$trace << EOD\n";
    char buf[96];
    for (int n = 0; n < kTraceSamples; n++) {
        snprintf(buf, sizeof buf, "%d %.7g\n", n, response[n]);
        s += buf;
    }
    s += "EOD\n" + gnuplotMarks("poles", set[POLE_FREQ], set[POLE_RADIUS]);
    s += fixedZeros ? "$zeros << EOD\n1 0\n-1 0\nEOD\n" : gnuplotMarks("zeros", set[ZERO_FREQ], set[ZERO_RADIUS]);
    s += "set multiplot\n"
         "set size noratio 0.74,1\nset origin 0,0\n"
         "plot [0:1023] [-6:6] $trace with lines\n"
         "set size ratio -1 0.26,1\nset origin 0.74,0\n"
         "plot [-1.3:1.3] [-1.3:1.3] $circle with lines, $poles with points pt 2 ps 1.5, "
         "$zeros with points pt 6 ps 1.5\n"
         "unset multiplot\n";
    return s;
}

std::string preamble(Dialect d)
{
    return d == GNUPLOT ? gnuplotPreamble() : std::string();
}

std::string update(Dialect d, const float *set)
{
    return d == GNUPLOT ? gnuplotUpdate(set) : parameterLine(set);
}

std::string streamText(long lines, std::string &lastLine)
{
    std::string s;
    s.reserve(lines * 24 + 64);
    char buf[64];
    for (long i = 0; i < lines - 1; i++) {
        snprintf(buf, sizeof buf, "%ld %.2f %ld %.2f\n", 100 + (i * 37) % 20000, 0.5 + (i % 45) * 0.01,
                 (i * 53) % 20000, 0.3 + (i % 50) * 0.01);
        s += buf;
    }
    lastLine = "4321 0.93 9876 0.77\n";
    s += lastLine;
    return s;
}
