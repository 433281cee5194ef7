// What one picture costs Polezo: Redraw() and the buffer swap in a real GL
// context (Mesa under Xvfb when run from scripts/bench.sh), and the filter
// arithmetic alone.
//
// malloc and its relatives are interposed below and counted, per thread and
// for the whole process. Each allocation is also put down to its immediate
// caller: Polezo's own code is linked into this executable, while Mesa, Xlib
// and xcb are shared libraries, so an allocation made by Polezo itself is one
// whose caller lies in this executable's text. operator new is replaced too,
// so that what it is called from is seen rather than libstdc++.
//
// The benchmarks run from inside the first display callback: only then is
// the window mapped and the context current, so a swap really reaches the
// X server.
#include "filter.h"
#include "gl_platform.h"
#include "plot.h"
#include "viewer_state.h"
#include "workloads.h"

#include <GL/glx.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <new>
#include <unistd.h>

// ---- counting allocator -----------------------------------------------------

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *old, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *p);
}

static std::atomic<long> processAllocations;  // every thread, Mesa's own included
static __thread long threadAllocations;       // local-exec TLS: safe before anything is set up
static __thread long ownAllocations;          // on this thread, called from this executable

extern "C" char __executable_start, etext;  // this executable's text, from the linker

static inline void noteAllocation(const void *caller)
{
    threadAllocations++;
    if ((const char *)caller >= &__executable_start && (const char *)caller < &etext)
        ownAllocations++;
    processAllocations.fetch_add(1, std::memory_order_relaxed);
}

// Never inlined, so that the return address is the caller's and not that of
// whatever the caller was inlined into.
#define HOOK __attribute__((noinline))
#define NOTE() noteAllocation(__builtin_return_address(0))

extern "C" {
HOOK void *malloc(size_t size)
{
    NOTE();
    return __libc_malloc(size);
}

HOOK void *calloc(size_t count, size_t size)
{
    NOTE();
    return __libc_calloc(count, size);
}

HOOK void *realloc(void *old, size_t size)
{
    NOTE();
    return __libc_realloc(old, size);
}

HOOK void *memalign(size_t alignment, size_t size)
{
    NOTE();
    return __libc_memalign(alignment, size);
}

HOOK void *aligned_alloc(size_t alignment, size_t size)
{
    NOTE();
    return __libc_memalign(alignment, size);
}

HOOK int posix_memalign(void **out, size_t alignment, size_t size)
{
    NOTE();
    void *p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

HOOK void *valloc(size_t size)
{
    NOTE();
    return __libc_memalign(sysconf(_SC_PAGESIZE), size);
}
}

HOOK void *operator new(size_t size)
{
    NOTE();
    void *p = __libc_malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

HOOK void *operator new[](size_t size)
{
    NOTE();
    void *p = __libc_malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void operator delete(void *p) noexcept { __libc_free(p); }
void operator delete[](void *p) noexcept { __libc_free(p); }
void operator delete(void *p, size_t) noexcept { __libc_free(p); }
void operator delete[](void *p, size_t) noexcept { __libc_free(p); }

// ---- parameter sets -----------------------------------------------------------

static void useSet(long i)
{
    const float *set = kSets[i & 3];
    for (int k = 0; k < PARAM_COUNT; k++)
        params[k] = set[k];
}

static Display *currentDisplay(void)
{
    return glXGetCurrentDisplay();
}

// ---- benchmarks ---------------------------------------------------------------

// Allocations per iteration, on this thread: by Polezo's code during Redraw
// (its callers are in this executable), by the GL library during Redraw, and
// during the swap; and in the whole process, llvmpipe's threads included.
struct AllocationCount {
    long own = 0, redraw = 0, swap = 0, process = 0;
};

static void reportAllocations(benchmark::State &state, const AllocationCount &a)
{
    double n = (double)state.iterations();
    state.counters["allocs_polezo_per_redraw"] = a.own / n;
    state.counters["allocs_gl_per_redraw"] = (a.redraw - a.own) / n;
    state.counters["allocs_gl_per_swap"] = a.swap / n;
    state.counters["allocs_process_per_iter"] = a.process / n;
}

static void redrawCounted(AllocationCount &a, Display *syncWith)
{
    long p0 = processAllocations.load();
    long o0 = ownAllocations;
    long t0 = threadAllocations;
    Redraw();
    long t1 = threadAllocations;
    a.own += ownAllocations - o0;
    glutSwapBuffers();
    if (syncWith)
        XSync(syncWith, False);
    a.redraw += t1 - t0;
    a.swap += threadAllocations - t1;
    a.process += processAllocations.load() - p0;
}

// The display callback's work: what every picture costs the main thread.
static void BM_RedrawAndSwap(benchmark::State &state)
{
    AllocationCount a;
    long i = 0;
    for (auto _ : state) {
        useSet(i++);
        redrawCounted(a, nullptr);
    }
    reportAllocations(state, a);
}
BENCHMARK(BM_RedrawAndSwap)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// The same, waiting until the X server has put the picture on the window:
// the part of a line's latency that is drawing.
static void BM_RedrawSwapAndSync(benchmark::State &state)
{
    AllocationCount a;
    long i = 0;
    Display *dpy = currentDisplay();
    for (auto _ : state) {
        useSet(i++);
        redrawCounted(a, dpy);
    }
    reportAllocations(state, a);
}
BENCHMARK(BM_RedrawSwapAndSync)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Rasterising alone, no copy to the window.
static void BM_RedrawAndFinish(benchmark::State &state)
{
    long i = 0;
    for (auto _ : state) {
        useSet(i++);
        Redraw();
        glFinish();
    }
}
BENCHMARK(BM_RedrawAndFinish)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Coefficients and the 1024-sample impulse response: the arithmetic that
// every redraw does before any GL call.
static void BM_CoefficientsAndImpulseResponse(benchmark::State &state)
{
    long allocations = 0;
    long i = 0;
    float response[kTraceSamples];
    for (auto _ : state) {
        const float *set = kSets[i++ & 3];
        benchmark::DoNotOptimize(set);
        long t0 = ownAllocations;
        Coeffs a = poleCoefficients(set[POLE_FREQ], set[POLE_RADIUS]);
        Coeffs b = isFixedZeroPair(set[ZERO_FREQ], set[ZERO_RADIUS])
                     ? fixedZeroCoefficients()
                     : zeroCoefficients(set[ZERO_FREQ], set[ZERO_RADIUS]);
        impulseResponse(a, b, response);
        allocations += ownAllocations - t0;
        benchmark::DoNotOptimize(response);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_iter"] = allocations / (double)state.iterations();
}
BENCHMARK(BM_CoefficientsAndImpulseResponse)->Unit(benchmark::kMicrosecond);

static void BM_Coefficients(benchmark::State &state)
{
    long i = 0;
    for (auto _ : state) {
        const float *set = kSets[i++ & 3];
        benchmark::DoNotOptimize(set);
        Coeffs a = poleCoefficients(set[POLE_FREQ], set[POLE_RADIUS]);
        Coeffs b = zeroCoefficients(set[ZERO_FREQ], set[ZERO_RADIUS]);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_Coefficients);

// ---- main -------------------------------------------------------------------

static void runOnFirstDisplay(void)
{
    static int ran;
    if (ran)
        return;
    ran = 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fflush(stdout);
    fflush(stderr);
    _exit(0);  // freeglut's teardown would only cost time
}

// A zero from a hook that never sees this executable's own calls would prove
// nothing, so check first that it does.
static void checkAllocationHook(void)
{
    long own = ownAllocations;
    void *volatile p = malloc(16);
    free(p);
    void *volatile q = ::operator new(16);  // a call, which unlike a new-expression may not be elided
    ::operator delete(q);
    if (ownAllocations - own != 2) {
        fprintf(stderr, "the allocation hook missed this executable's own calls (saw %ld of 2)\n", ownAllocations - own);
        _exit(1);
    }
}

int main(int argc, char **argv)
{
    checkAllocationHook();
    benchmark::Initialize(&argc, argv);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(kDefaultWidth, kDefaultHeight);
    glutInitWindowPosition(kWindowX, kWindowY);
    myWin = glutCreateWindow("Polezo redraw benchmark");
    glutDisplayFunc(runOnFirstDisplay);
    glColor4f(0, 0, 0, 0);
    fillTrigTables();
    glutMainLoop();
    return 0;
}
