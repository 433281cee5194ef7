// Where a level is crossed, found by bisection in long double: the tests'
// own way to the band edges, independent of the library's closed forms.
#ifndef POLEZO_DESIGN_TESTS_CROSSING_H
#define POLEZO_DESIGN_TESTS_CROSSING_H

// Where f (of Hz) crosses level between lo and hi, f being on one side of
// level at lo and on the other at hi.
template <typename F>
long double crossing(F f, long double level, long double lo, long double hi)
{
    bool loAbove = f(lo) > level;
    for (int i = 0; i < 200; i++) {
        long double mid = (lo + hi) / 2;
        if ((f(mid) > level) == loAbove)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

#endif
