// The one platform difference of the panel: where its own executable is, so
// that the Polezo installed beside it is found first. The build file picks
// self_path_linux.cpp or self_path_macos.cpp.
#ifndef POLEZO_PANEL_SELF_PATH_H
#define POLEZO_PANEL_SELF_PATH_H

#include <cstddef>

// 1 and the absolute path in buf, or 0.
int selfExecutablePath(char *buf, size_t size);

#endif
