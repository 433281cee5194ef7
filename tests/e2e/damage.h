// Counts the pictures a window is given, through the X server's DAMAGE
// extension: every swap of Polezo's window repaints all of it, so the area
// reported damaged, over the window's area, is the number of pictures. A
// count, never a time.
#ifndef POLEZO_E2E_DAMAGE_H
#define POLEZO_E2E_DAMAGE_H

#include "harness.h"

#include <string>

class PictureCounter {
public:
    ~PictureCounter();
    // Watches w on x's connection; false with a reason if DAMAGE is missing.
    bool start(XSession &x, WindowId w, std::string *error);
    // Pictures since start or the last reset, counting everything the server
    // has done for requests made so far.
    double count();
    void reset();

private:
    XSession *x_ = nullptr;
    unsigned long damage_ = 0;
    int eventBase_ = 0;
    double windowArea_ = 0;
    double damagedArea_ = 0;
};

#endif
