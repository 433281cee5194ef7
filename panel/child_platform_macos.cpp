// macOS has no parent-death signal. There the viewer ends with the panel
// through the panel's handlers alone: a quit signal closes it with "Exit",
// a signal that would end the panel kills it first (viewer_link.cpp); only
// a SIGKILL or SIGSTOP of the panel leaves it running, its window open.
#include "child_platform.h"

#include <unistd.h>

int childEndsWithParent(pid_t parent)
{
    return getppid() == parent;
}
