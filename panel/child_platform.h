// The one thing the viewer's start differs in between platforms: asking the
// kernel to end the child with the panel, whatever ends the panel. The build
// file picks child_platform_linux.cpp or child_platform_macos.cpp.
#ifndef POLEZO_PANEL_CHILD_PLATFORM_H
#define POLEZO_PANEL_CHILD_PLATFORM_H

#include <sys/types.h>

// In the child, between fork and exec (async-signal-safe calls only): 1 once
// the child will end with parent; 0 if parent has already gone.
int childEndsWithParent(pid_t parent);

#endif
