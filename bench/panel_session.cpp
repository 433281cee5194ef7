#include "panel_session.h"

#include "bench_clock.h"
#include "panel_args.h"
#include "panel_layout.h"
#include "pointer_drag.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

std::string gPanelPath, gRelayPath;

const Params kPanelStart = {kStartSection.poleHz, kStartSection.poleRadius, kStartSection.zeroHz,
                            kStartSection.zeroRadius};

std::vector<std::string> displayEnv(void)
{
    const char *d = getenv("DISPLAY");
    return {std::string("DISPLAY=") + (d ? d : ""), "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe"};
}

bool fastGrab(Display *d, WindowId w, int width, int height, Image *image)
{
    XImage *xi = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!xi)
        return false;
    image->width = width;
    image->height = height;
    image->pixels.resize((size_t)width * height);
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++) {
            unsigned long p = xi->bits_per_pixel == 32 ? ((uint32_t *)(xi->data + row * xi->bytes_per_line))[col]
                                                        : XGetPixel(xi, col, row);
            image->pixels[(size_t)row * width + col] = {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p};
        }
    XDestroyImage(xi);
    return true;
}

bool viewerShows(XSession &x, WindowId w, const Scene &scene)
{
    Image image;
    return fastGrab(x.dpy(), w, 640, 180, &image) && pictureMismatches(image, scene, 1).empty();
}

// The panel has drawn once its plot's white field is up.
static bool panelDrawn(XSession &x, WindowId w)
{
    Image image;
    if (!fastGrab(x.dpy(), w, kPanelW, kPanelH, &image))
        return false;
    const Rgb &c = image.at(kPlotX + kPlotW / 2, kPlotY + 40);
    return c.r == 255 && c.g == 255 && c.b == 255;
}

double polezoStartup(XSession &x)
{
    Child polezo;
    std::string error, line = "1000 0.98 6000 1\n";
    double t0 = now();
    if (!polezo.start({gPolezoPath}, displayEnv(), &error))
        return NAN;
    polezo.write(line);
    Scene scene = expectedScene(kPanelStart);
    double shown = NAN;
    Deadline deadline(kStartMs);
    while (!deadline.passed()) {
        WindowId w = windowTitled(x, "OS X GL Quorin");
        if (w && viewerShows(x, w, scene)) {
            shown = now() - t0;
            break;
        }
        sleepMs(1);
    }
    polezo.write("Exit\n");
    int status;
    if (!polezo.waitExit(Deadline(kExitMs), &status))
        polezo.kill();
    return shown;
}

double panelStartup(XSession &x, Child *panel, const std::vector<std::string> &extraArgs,
                    const std::vector<std::string> &extraEnv, WindowId *viewer)
{
    std::string error;
    std::vector<std::string> argv = {gPanelPath};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    std::vector<std::string> env = displayEnv();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Scene scene = expectedScene(kPanelStart);
    double t0 = now();
    if (!panel->start(argv, env, &error))
        return NAN;
    bool panelUp = false, viewerUp = false;
    Deadline deadline(kStartMs);
    while (!deadline.passed() && !(panelUp && viewerUp)) {
        if (!panelUp) {
            WindowId p = windowTitled(x, "Polezo panel");
            panelUp = p && panelDrawn(x, p);
        }
        if (!viewerUp) {
            *viewer = windowTitled(x, "OS X GL Quorin");
            viewerUp = *viewer && viewerShows(x, *viewer, scene);
        }
        if (!(panelUp && viewerUp))
            sleepMs(1);
    }
    return panelUp && viewerUp ? now() - t0 : NAN;
}

void closePanel(Child *panel)
{
    kill(panel->pid(), SIGTERM);
    int status;
    if (!panel->waitExit(Deadline(kExitMs), &status))
        panel->kill();
}
