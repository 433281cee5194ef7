// Linux's parent-death signal: SIGKILL, since a viewer that ignores SIGTERM
// has nobody left to close it. Asked for after fork, so a parent that ended
// before the request is caught by its pid changing.
#include "child_platform.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

int childEndsWithParent(pid_t parent)
{
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return 1;  // an old kernel: the panel's own handlers are all there is
    return getppid() == parent;
}
