#include "self_path.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mach-o/dyld.h>

int selfExecutablePath(char *buf, size_t size)
{
    char raw[PATH_MAX];
    uint32_t length = sizeof raw;
    char resolved[PATH_MAX];
    if (_NSGetExecutablePath(raw, &length) != 0 || !realpath(raw, resolved) || strlen(resolved) >= size)
        return 0;
    strcpy(buf, resolved);
    return 1;
}
