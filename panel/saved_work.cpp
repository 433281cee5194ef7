#include "saved_work.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char kStateFileName[] = "panel-state";

int stateDirectory(const char *xdgStateHome, const char *home, std::string *dir, char *why, int size)
{
    if (xdgStateHome && xdgStateHome[0] == '/') {
        *dir = std::string(xdgStateHome) + "/polezo";
        return 1;
    }
    if (!(home && home[0])) {
        snprintf(why, size, "neither XDG_STATE_HOME nor HOME names a directory to keep the panel's work in");
        return 0;
    }
    *dir = std::string(home) + "/.local/state/polezo";
    return 1;
}

int stateFilePath(std::string *path, char *why, int size)
{
    std::string dir;
    if (!stateDirectory(getenv("XDG_STATE_HOME"), getenv("HOME"), &dir, why, size))
        return 0;
    *path = dir + "/" + kStateFileName;
    return 1;
}

int makeDirectories(const std::string &dir, char *why, int size)
{
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat st;
            if (stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            errno = ENOTDIR;
        }
        snprintf(why, size, "cannot make the directory %s: %s", part.c_str(), strerror(errno));
        return 0;
    }
    return 1;
}

static int writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += (size_t)n;
    }
    return 1;
}

int writeFileWhole(const std::string &path, const std::string &text, char *why, int size)
{
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        snprintf(why, size, "cannot write beside %s: %s", path.c_str(), strerror(errno));
        return 0;
    }
    // A file of work is the person's own; mkstemp already gives 0600.
    int ok = writeAll(fd, text) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = 0;
        saved = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = 0;
        saved = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        snprintf(why, size, "cannot write %s: %s", path.c_str(), strerror(saved));
    }
    return ok;
}

int savePanelFile(const std::string &path, const PanelDocument &d, char *why, int size)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirectories(path.substr(0, slash), why, size))
        return 0;
    std::string text;
    formatPanelFile(d, &text);
    return writeFileWhole(path, text, why, size);
}

int loadPanelFile(const std::string &path, PanelDocument *d, char *why, int size)
{
    FILE *in = fopen(path.c_str(), "r");
    if (!in) {
        snprintf(why, size, "%s", strerror(errno));
        return 0;
    }
    struct stat st;
    if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(in);
        snprintf(why, size, "%s", strerror(EISDIR));
        return 0;
    }
    int line;
    char reason[512];
    int ok = readPanelFile(in, d, &line, reason, sizeof reason);
    fclose(in);
    if (!ok) {
        if (line)
            snprintf(why, size, "line %d: %s", line, reason);
        else
            snprintf(why, size, "%s", reason);
    }
    return ok;
}
