#include "self_path.h"

#include <unistd.h>

int selfExecutablePath(char *buf, size_t size)
{
    ssize_t n = readlink("/proc/self/exe", buf, size - 1);
    if (n <= 0)
        return 0;
    buf[n] = 0;
    return 1;
}
