// The screen as a probe watches it: one XDamage object on the root window
// reports every change to any window, and the pixels of the program's window
// (the largest mapped top-level one) are read back from the root over
// MIT-SHM. A picture "arrives" when the window's pixels first equal the one
// wanted, which works the same for Polezo, for Tk and for gnuplot_x11,
// however many pieces each draws in.
#ifndef POLEZO_BENCH_SCREEN_WATCH_H
#define POLEZO_BENCH_SCREEN_WATCH_H

#include <cstdint>
#include <vector>

struct Measured;

// Damage seen since the last resetDamage().
struct DamageSeen {
    long events = 0;
    double onTarget = 0;  // pixels of the program's window reported damaged
    double first = -1, last = -1;  // when, on the monotonic clock
};

// Opens $DISPLAY with both extensions; a run without them fails.
void openScreen(void);

const DamageSeen &damageSeen(void);
void resetDamage(void);
// Damage so far, counted in whole pictures of the last snapshot's size.
double picturesDamaged(void);

// Until damage arrives (true) or until passes (false), collecting the
// program's output on the way; m may be null.
bool waitForDamage(double until, Measured *m);
// Until no damage for quietSeconds; false if that never happens by until.
bool settle(double quietSeconds, double until, Measured *m);

// Reads the program's window as it is on the screen; false if there is none.
bool snapshot(void);

typedef std::vector<uint32_t> Picture;  // width, height, then the pixels
Picture copyShot(void);
bool shotEquals(const Picture &p);
uint64_t shotHash(void);

// Until the program's window is up, drawn on and quiet for quietSeconds.
void waitForFirstPicture(Measured &m, double seconds, double quietSeconds);
// Until every window of the last program is gone, so the next run starts clean.
void waitForWindowsGone(double seconds);

// A space bar press and release, sent straight to the program's window.
bool sendKey(void);

#endif
