// The triple buffer with a real second thread: the reader only ever sees
// whole settings, in the order they were published, and the newest last.
// Run under ThreadSanitizer too.
#include "listen_handoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include <atomic>
#include <thread>

namespace {

// Every field carries the serial, so a torn copy shows as a mismatch.
ListenSettings numbered(long k)
{
    ListenSettings s = {};
    s.target.c = {(float)k, (float)k, (float)k, (float)k};
    s.target.gain = (double)k;
    s.target.audible = (int)(k & 1);
    s.source = (int)(k % 5);
    s.pitchHz = (double)k;
    s.loopLength = k;
    return s;
}

// The writer's slot, the reader's and the middle are three slots: were two
// the same, the writer would fill the slot the reader takes next or reads.
bool slotsApart(const ListenHandoff &h)
{
    int middle = (int)(h.middle.load() & 3);
    return h.back != h.front && h.back != middle && h.front != middle && h.back < 3 && h.front < 3 && middle < 3;
}


TEST(ListenHandoff, ReaderSeesWholeSettingsInOrderAndTheLastOne)
{
    ListenHandoff h;
    handoffInit(&h, numbered(0));
    const long count = 200000;
    std::atomic<int> writerDone{0};
    std::atomic<long> writerClash{0};
    long readerClash = 0;
    std::thread writer([&] {
        for (long k = 1; k <= count; k++) {
            handoffPublish(&h, numbered(k));
            // The writer's own slot against the middle, every time.
            writerClash += h.back == (int)(h.middle.load() & 3);
        }
        writerDone.store(1, std::memory_order_release);
    });
    long last = -1, takes = 0, bad = 0;
    for (;;) {
        int done = writerDone.load(std::memory_order_acquire);
        int changed;
        const ListenSettings *s = handoffTake(&h, &changed);
        readerClash += h.front == (int)(h.middle.load() & 3);
        long k = s->loopLength;
        ListenSettings want = numbered(k);
        bad += s->target.gain != want.target.gain || s->target.c.a1 != want.target.c.a1 ||
               s->target.c.b2 != want.target.c.b2 || s->pitchHz != want.pitchHz || s->source != want.source ||
               s->target.audible != want.target.audible;
        EXPECT_GE(k, last);
        if (changed) {
            EXPECT_GT(k, last);
        }
        last = k;
        takes++;
        if (done && !changed)
            break;
    }
    writer.join();
    EXPECT_EQ(0, writerClash.load()) << "the writer's slot was the middle";
    EXPECT_EQ(0, readerClash) << "the reader's slot was the middle";
    EXPECT_TRUE(slotsApart(h));
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(last, count);
    EXPECT_GT(takes, 1);
}

// From the start and after every publish and every take, in every order
// of publishes, takes and takes of nothing new: three distinct slots.
TEST(ListenHandoff, TheThreeSlotsStayApartAfterEveryStep)
{
    ListenHandoff h;
    handoffInit(&h, numbered(0));
    ASSERT_TRUE(slotsApart(h)) << "at the start";
    // Every sequence of six steps, publish (1) or take (0).
    for (int pattern = 0; pattern < 64; pattern++) {
        handoffInit(&h, numbered(0));
        long published = 0;
        for (int step = 0; step < 6; step++) {
            int changed;
            if (pattern >> step & 1)
                handoffPublish(&h, numbered(++published));
            else
                handoffTake(&h, &changed);
            ASSERT_TRUE(slotsApart(h)) << "pattern " << pattern << " after step " << step;
        }
        int changed;
        EXPECT_EQ(published, handoffTake(&h, &changed)->loopLength) << pattern;
    }
}

TEST(ListenHandoff, NothingNewIsNotAChange)
{
    ListenHandoff h;
    handoffInit(&h, numbered(3));
    int changed;
    EXPECT_EQ(handoffTake(&h, &changed)->loopLength, 3);
    EXPECT_TRUE(changed);
    EXPECT_EQ(handoffTake(&h, &changed)->loopLength, 3);
    EXPECT_FALSE(changed);
    handoffPublish(&h, numbered(4));
    handoffPublish(&h, numbered(5));
    EXPECT_EQ(handoffTake(&h, &changed)->loopLength, 5);
    EXPECT_TRUE(changed);
}

// The callback's job: a change published between two buffers is the first
// thing the next buffer plays, as the same filter retargeted there.
TEST(ListenPlayer, AChangeIsHeardFromTheNextBuffer)
{
    ListenSettings a = {streamTarget({1000, 0.98f, 6000, 1}, {0, -12}, 0), SOURCE_SAW, 110, nullptr, 0, 0, 44100, 0, {}, 0, {}, ROUND_FLOOR};
    ListenSettings b = a;
    b.target = streamTarget({3000, 0.9f, 0, 0}, {0, -6}, 0);
    b.pitchHz = 220;
    ListenHandoff h;
    handoffInit(&h, a);
    ListenPlayer p;
    playerStart(&p, a);
    float got[512];
    playerRender(&p, &h, got, 256);
    handoffPublish(&h, b);
    playerRender(&p, &h, got + 256, 256);

    SoundSource src = {};
    sourceStart(&src, SOURCE_SAW, 110, 44100);
    StreamFilter f;
    streamStart(&f, a.target, 44100);
    f.fade = 0;  // the player fades in from its first sample
    float want[512];
    sourceFill(&src, want, 256);
    streamProcess(&f, want, want, 256);
    src.pitchHz = 220;
    streamRetarget(&f, b.target);
    sourceFill(&src, want + 256, 256);
    streamProcess(&f, want + 256, want + 256, 256);
    for (int n = 0; n < 512; n++)
        ASSERT_EQ(got[n], want[n]) << n;
}

// A device that starts at full level clicks: the player's first sample (an
// impulse's) is a 132nd of the section's, rising in equal steps to the whole of it 3 ms
// in; a buffer held at ±1 is counted for the row to say.
TEST(ListenPlayer, FadesInFromItsFirstSampleAndCountsWhatTheGuardHolds)
{
    ListenSettings a = {streamTarget({1000, 0.98f, 6000, 1}, {0, -12}, 0), SOURCE_IMPULSE, 110, nullptr, 0, 0, 44100, 0, {}, 0, {}, ROUND_FLOOR};
    ListenHandoff h;
    handoffInit(&h, a);
    ListenPlayer p;
    playerStart(&p, a);
    float got[256];
    playerRender(&p, &h, got, 256);
    SoundSource src = {};
    sourceStart(&src, SOURCE_IMPULSE, 110, 44100);
    StreamFilter f;
    streamStart(&f, a.target, 44100);
    float full[256];
    sourceFill(&src, full, 256);
    streamProcess(&f, full, full, 256);
    ASSERT_NE(0, full[0]);
    EXPECT_NEAR(full[0] / 132, got[0], 1e-6 * std::fabs(full[0]));
    EXPECT_NEAR(full[65] * 66 / 132, got[65], 1e-5 * std::fabs(full[65]) + 1e-9);
    for (int n = 132; n < 256; n++)
        ASSERT_EQ(full[n], got[n]) << n;
    EXPECT_EQ(0, p.clipped.load());
    EXPECT_FALSE(p.silent.load());

    // The level at 0 dBFS through a resonance, the saw's edges past it.
    ListenSettings loud = a;
    loud.source = SOURCE_SAW;
    loud.target = streamTarget({1000, 0.9f, 0, 0}, {0, 0}, 0);
    handoffPublish(&h, loud);
    for (int i = 0; i < 100; i++)
        playerRender(&p, &h, got, 256);
    EXPECT_GT(p.clipped.load(), 0);
    // Faded out: silent once the fade is played.
    ListenSettings off = a;
    off.target.audible = 0;
    handoffPublish(&h, off);
    playerRender(&p, &h, got, 256);
    EXPECT_TRUE(p.silent.load());
}

// Two files picked while the callback was stalled, the allocator handing the
// newer the first one's address: a loop is known by its serial, so the
// player takes the new length and starts it from its beginning, and never
// reads past the shorter buffer.
TEST(ListenPlayer, ANewLoopAtAnOldAddressIsANewLoop)
{
    static float buffer[1000];
    for (int i = 0; i < 1000; i++)
        buffer[i] = (float)i / 1000;
    ListenSettings a = {streamTarget({1000, 0.5f, 0, 0}, {1, 0}, 0), SOURCE_FILE, 110, buffer, 1000, 1, 44100, 0, {}, 0, {}, ROUND_FLOOR};
    ListenHandoff h;
    handoffInit(&h, a);
    ListenPlayer p;
    playerStart(&p, a);
    float got[512];
    playerRender(&p, &h, got, 512);
    EXPECT_EQ(p.source.loopAt, 512);
    ListenSettings b = a;
    b.loopLength = 100;  // the third file, at the first one's address
    b.loopSerial = 3;
    handoffPublish(&h, b);
    playerRender(&p, &h, got, 256);
    EXPECT_EQ(p.source.loopLength, 100);
    EXPECT_EQ(p.source.loopAt, 256 % 100);
}

}  // namespace

namespace {

// |H(f)| of a cascade, in long double, straight from its coefficients.
long double magnitude(const Cascade &c, double hz)
{
    long double w = 2 * M_PIl * hz / c.fs;
    std::complex<long double> z1 = std::polar(1.0L, -w), z2 = z1 * z1, all = (long double)c.gain;
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        all *= ((long double)s.b[0] + (long double)s.b[1] * z1 + (long double)s.b[2] * z2) /
               (1.0L + (long double)s.a[1] * z1 + (long double)s.a[2] * z2);
    }
    return std::abs(all);
}

// The amplitude of the player's output once settled, for a sine at hz.
double settledAmplitude(const ListenSettings &base, double hz)
{
    ListenSettings s = base;
    s.source = SOURCE_SINE;
    s.pitchHz = hz;
    ListenHandoff h;
    handoffInit(&h, s);
    static ListenPlayer p;
    playerStart(&p, s);
    std::vector<float> out(256);
    double peak = 0;
    for (int b = 0; b < 44100 * 2 / 256; b++) {
        playerRender(&p, &h, out.data(), 256);
        if (b > 44100 / 256)
            for (float x : out)
                peak = std::max(peak, (double)std::fabs(x));
    }
    return peak;
}

// Listen through a cascade: a sine at the whole chain's peak plays at the
// level, and one elsewhere at the level times the chain's response there
// over its peak, against the product of the sections in long double. A
// dry run plays the sine at the level itself.
TEST(ListenPlayer, ACascadePlaysWholeAtTheLevel)
{
    Cascade c = {};
    c.fs = 44100;
    c.gain = 3;
    c.count = 3;
    double w1 = 2 * M_PI * 500 / 44100, w2 = 2 * M_PI * 3000 / 44100;
    c.sections[0] = {{0.5, 0, -0.5}, {1, -2 * 0.99 * cos(w1), 0.99 * 0.99}};
    c.sections[1] = {{2, -4 * cos(w2), 2}, {1, -2 * 0.9 * cos(w2), 0.81}};
    c.sections[2] = {{0.2, 0.2, 0}, {1, -0.6, 0}};  // a first-order low-pass
    ListenSettings s = {};
    listenCascade(c, {0, -12}, &s);
    EXPECT_EQ(2, s.more);
    s.fs = 44100;
    // The peak, found by a dense scan of the product.
    double peakHz = 0;
    long double peak = 0;
    for (int i = 1; i < 200000; i++) {
        double hz = 22050.0 * i / 200000;
        if (magnitude(c, hz) > peak) {
            peak = magnitude(c, hz);
            peakHz = hz;
        }
    }
    double level = pow(10, -12 / 20.0);
    EXPECT_NEAR(level, settledAmplitude(s, peakHz), level * 0.01);
    for (double hz : {200.0, 1500.0, 8000.0})
        EXPECT_NEAR(level * (double)(magnitude(c, hz) / peak), settledAmplitude(s, hz), level * 0.01) << hz;
    listenDry({0, -12}, &s);
    EXPECT_NEAR(level, settledAmplitude(s, 1500), level * 1e-3);
    // An unstable section: nothing is played.
    c.sections[1].a[2] = 1.2;
    listenCascade(c, {0, -12}, &s);
    EXPECT_FALSE(s.target.audible);
}

}  // namespace

namespace {

// Listen's A/B: with the target's arithmetic chosen the callback plays the
// source through the quantized sections as the emulation runs them (faded
// in over the filter's fade, within ±1), and back on the ideal filter when
// it is not.
TEST(ListenPlayer, TheTargetsArithmeticInPlaceOfTheIdealFilter)
{
    ListenSettings a = {streamTarget({1000, 0.98f, 6000, 1}, {0, -12}, 0), SOURCE_NOISE, 110, nullptr, 0, 0, 44100, 0,
                        {}, 0, {}, ROUND_FLOOR};
    const StreamTarget &t = a.target;
    Stage st = {t.gain, t.gain * t.c.b1, t.gain * t.c.b2, -(double)t.c.a1, -(double)t.c.a2};
    char why[256];
    ASSERT_TRUE(quantizeCascade(&st, 1, ARITH_Q15, &a.quantized, why, sizeof why)) << why;
    a.playTarget = 1;
    ListenHandoff h;
    handoffInit(&h, a);
    static ListenPlayer p;
    playerStart(&p, a);
    float got[1024];
    playerRender(&p, &h, got, 512);
    ListenSettings ideal = a;
    ideal.playTarget = 0;
    handoffPublish(&h, ideal);
    playerRender(&p, &h, got + 512, 512);

    SoundSource src = {};
    sourceStart(&src, SOURCE_NOISE, 110, 44100);
    float noise[1024];
    sourceFill(&src, noise, 1024);
    static TargetFilter f;
    targetStart(&f, &a.quantized, ROUND_FLOOR);
    int fade = fadeSamples(44100);
    for (int n = 0; n < 512; n++) {
        double x = noise[n], y;
        targetProcess(&f, &x, &y, 1);
        double faded = y * std::min(1.0, (n + 1.0) / fade);
        ASSERT_NEAR(faded, got[n], 1e-6) << n;
        ASSERT_LE(fabs(got[n]), 1.0f);
    }
    // Back to the ideal filter: not the target's samples any more.
    int differ = 0;
    for (int n = 512; n < 1024; n++) {
        double x = noise[n], y;
        targetProcess(&f, &x, &y, 1);
        differ += fabs(y - got[n]) > 1e-4;
    }
    EXPECT_GT(differ, 100);
}

}  // namespace
