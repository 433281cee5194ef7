#include "damage.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

PictureCounter::~PictureCounter()
{
    if (x_ && damage_)
        XDamageDestroy(x_->dpy(), damage_);
}

bool PictureCounter::start(XSession &x, WindowId w, std::string *error)
{
    Display *dpy = x.dpy();
    int errorBase;
    if (!XDamageQueryExtension(dpy, &eventBase_, &errorBase)) {
        *error = "the X server has no DAMAGE extension";
        return false;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) {
        *error = "the window is gone";
        return false;
    }
    x_ = &x;
    windowArea_ = (double)a.width * a.height;
    // Raw rectangles: one event per drawing request, none merged, none to re-arm.
    damage_ = XDamageCreate(dpy, w, XDamageReportRawRectangles);
    XSync(dpy, False);
    reset();
    return true;
}

double PictureCounter::count()
{
    Display *dpy = x_->dpy();
    XSync(dpy, False);
    XEvent e;
    while (XCheckTypedEvent(dpy, eventBase_ + XDamageNotify, &e)) {
        const XDamageNotifyEvent &d = (const XDamageNotifyEvent &)e;
        if (d.damage == damage_)
            damagedArea_ += (double)d.area.width * d.area.height;
    }
    return damagedArea_ / windowArea_;
}

void PictureCounter::reset()
{
    count();
    damagedArea_ = 0;
}
