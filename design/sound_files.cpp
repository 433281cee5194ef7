#include "sound_files.h"

#include "constants.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- state ------------------------------------------------------------------

// The temporary file being written, for the signal handler to remove; the
// one output a run has, set before its file exists and cleared once renamed.
static char pendingTemp[4096];
static volatile sig_atomic_t tempPending;

// ---- the output's format ----------------------------------------------------

struct Extension {
    const char *ext;
    int format;
};

// FLAC holds integers only; 24 bits keep what a float in ±1 says to the ear.
static const Extension kExtensions[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},   {"wave", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
    {"w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT},   {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    {"aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},  {"aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {"aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT}, {"au", SF_FORMAT_AU | SF_FORMAT_FLOAT},
    {"snd", SF_FORMAT_AU | SF_FORMAT_FLOAT},    {"caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},  {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
};

int soundFormatFor(const char *path)
{
    const char *dot = strrchr(path, '.');
    const char *slash = strrchr(path, '/');
    if (dot && (!slash || dot > slash))
        for (const Extension &e : kExtensions)
            if (strcasecmp(dot + 1, e.ext) == 0)
                return e.format;
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

// ---- input ------------------------------------------------------------------

// The reason a name that libsndfile would not open is not sound, in the
// system's words where it is the system's: missing, unreadable, a directory.
static void notSound(const char *path, char *why, size_t whySize)
{
    struct stat st;
    if (strcmp(path, "-") != 0 && access(path, R_OK) != 0)
        snprintf(why, whySize, "%s", strerror(errno));
    else if (strcmp(path, "-") != 0 && stat(path, &st) == 0 && S_ISDIR(st.st_mode))
        snprintf(why, whySize, "%s", strerror(EISDIR));
    else
        snprintf(why, whySize, "not a sound file libsndfile reads (%s)", sf_strerror(nullptr));
}

static SNDFILE *checkedIn(SNDFILE *sf, const char *path, SF_INFO *info, char *why, size_t whySize)
{
    if (!sf) {
        notSound(path, why, whySize);
        return nullptr;
    }
    if (info->channels < 1 || info->channels > kMaxChannels || info->samplerate < 1) {
        snprintf(why, whySize, "%d channels at %d Hz: at most %d channels", info->channels, info->samplerate,
                 kMaxChannels);
        sf_close(sf);
        return nullptr;
    }
    return sf;
}

SNDFILE *openSoundIn(const char *path, SF_INFO *info, char *why, size_t whySize)
{
    memset(info, 0, sizeof *info);
    SNDFILE *sf = strcmp(path, "-") == 0 ? sf_open_fd(STDIN_FILENO, SFM_READ, info, 0) : sf_open(path, SFM_READ, info);
    return checkedIn(sf, path, info, why, whySize);
}

long long soundKnownFrames(const SF_INFO &info)
{
    // libsndfile gives SF_COUNT_MAX for a stream whose header leaves the
    // length open, as sox's FLAC to a pipe does.
    return info.seekable && info.frames != SF_COUNT_MAX ? (long long)info.frames : -1;
}

long long soundDeclaredFrames(SNDFILE *sf, const SF_INFO &info)
{
    // libsndfile cuts a WAV's or AIFF's data chunk to what the file holds and
    // says so only in its log, as "data : 88200 (should be 9956)"; FLAC and
    // the rest keep the length their header gives, and fall short on reading.
    char log[8192];
    sf_command(sf, SFC_GET_LOG_INFO, log, sizeof log);
    const char *data = strstr(log, "data : ");
    const char *align = strstr(log, "Block Align");
    long long said, held, frameBytes;
    if (data && align && sscanf(data, "data : %lld (should be %lld)", &said, &held) == 2 &&
        sscanf(align, "Block Align : %lld", &frameBytes) == 1 && frameBytes > 0 && said > held)
        return said / frameBytes;
    return info.frames;
}

// A file for Listen, opened so that nothing can keep the window waiting:
// a regular file only, opened without waiting for a writer.
static SNDFILE *openLoopFile(const char *path, SF_INFO *info, char *why, size_t whySize)
{
    if (!path[0]) {
        snprintf(why, whySize, "no file named");
        return nullptr;
    }
    if (strcmp(path, "-") == 0) {
        snprintf(why, whySize, "standard input is not a file Listen can loop");
        return nullptr;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        snprintf(why, whySize, "%s", strerror(errno));
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        snprintf(why, whySize, "%s", S_ISDIR(st.st_mode) ? strerror(EISDIR)
                                     : "not a regular file, which Listen reads whole before it plays");
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    memset(info, 0, sizeof *info);
    SNDFILE *sf = sf_open_fd(fd, SFM_READ, info, 1);
    if (!sf)
        close(fd);
    return checkedIn(sf, path, info, why, whySize);
}

// Mixed to mono and brought to 44100 Hz as it is read, by linear
// interpolation, so that only what is kept is held: output i lies at
// t = i * rate / 44100 input samples, between input floor(t) and the next,
// the last of them wrapping round to the first as the loop does.
struct LoopReader {
    double step;          // input samples an output sample
    float *out;
    long count, cap;      // outputs made, room for them
    long limit;           // at most this many
    long in;              // inputs seen
    float first, last;    // the loop's first input, and the latest
    int over;             // the limit passed
};

static int keep(LoopReader *r, float v)
{
    if (r->count >= r->limit) {
        r->over = 1;
        return 0;
    }
    if (r->count == r->cap) {
        long cap = r->cap ? 2 * r->cap : 1 << 16;
        if (cap > r->limit)
            cap = r->limit;
        float *grown = (float *)realloc(r->out, sizeof(float) * (size_t)cap);
        if (!grown)
            return 0;
        r->out = grown;
        r->cap = cap;
    }
    r->out[r->count++] = v;
    return 1;
}

// The outputs that lie before input sample r->in, whose value is v.
static int takeInput(LoopReader *r, float v)
{
    if (r->in == 0)
        r->first = v;
    else
        for (;;) {
            double t = r->count * r->step;
            if (t >= (double)r->in)
                break;
            if (!keep(r, (float)(r->last + (v - r->last) * (t - (double)(r->in - 1)))))
                return 0;
        }
    r->last = v;
    r->in++;
    return 1;
}

// The last stretch, towards the first sample again; at least one output.
static int finishLoop(LoopReader *r)
{
    long total = (long)((double)r->in / r->step);
    if (total < 1)
        total = 1;
    while (r->count < total) {
        double f = r->count * r->step - (double)(r->in - 1);
        if (!keep(r, (float)(r->last + (r->first - r->last) * (f > 0 ? f : 0))))
            return 0;
    }
    return 1;
}

float *loadSoundLoop(const char *path, double rate, long *length, char *why, size_t whySize)
{
    SF_INFO info;
    SNDFILE *sf = openLoopFile(path, &info, why, whySize);
    if (!sf)
        return nullptr;
    LoopReader r = {};
    r.step = info.samplerate / rate;
    r.limit = kMaxLoopSamples;
    long long frames = soundKnownFrames(info);
    const char *kTooLong = "longer than the %.0f minutes at %g Hz that Listen holds";
    double minutes = kMaxLoopSamples / rate / 60;
    if (frames >= 0 && (double)frames / r.step > (double)r.limit) {
        snprintf(why, whySize, kTooLong, minutes, rate);
        sf_close(sf);
        return nullptr;
    }
    static float chunk[4096 * kMaxChannels];
    int ok = 1;
    for (sf_count_t got; ok && (got = sf_readf_float(sf, chunk, 4096)) > 0;)
        for (sf_count_t i = 0; ok && i < got; i++) {
            double sum = 0;
            for (int c = 0; c < info.channels; c++)
                sum += chunk[i * info.channels + c];
            ok = takeInput(&r, (float)(sum / info.channels));
        }
    int failed = ok && sf_error(sf) != SF_ERR_NO_ERROR;
    if (failed)
        snprintf(why, whySize, "%s", sf_strerror(sf));
    sf_close(sf);
    if (ok && !failed && r.in > 0)
        ok = finishLoop(&r);
    if (!ok || failed || r.in == 0) {
        if (r.over)
            snprintf(why, whySize, kTooLong, minutes, rate);
        else if (!failed)
            snprintf(why, whySize, r.in == 0 ? "no samples" : "out of memory");
        free(r.out);
        return nullptr;
    }
    *length = r.count;
    return r.out;
}

// ---- output -----------------------------------------------------------------

// Every signal whose default ends the program, so that none leaves the
// temporary behind; the ones that stop, continue or pass by unseen are not
// caught, and SIGKILL cannot be (a later run clears what it leaves).
static const int kEndingSignals[] = {
    SIGHUP, SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
};

static void removeTempAndDie(int sig)
{
    if (tempPending)
        unlink(pendingTemp);
    signal(sig, SIG_DFL);
    raise(sig);
}

static void endingSignals(sigset_t *set)
{
    sigemptyset(set);
    for (int sig : kEndingSignals)
        sigaddset(set, sig);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        sigaddset(set, sig);
#endif
}

// A signal the caller chose to ignore (nohup, a shell's trap) stays ignored.
static void watchSignals(void)
{
    sigset_t set;
    endingSignals(&set);
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction old;
        if (!sigismember(&set, sig) || sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa = {};
        sa.sa_handler = removeTempAndDie;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

// Around the steps that create, rename or remove the temporary and set the
// handler's flag, so that no signal falls between the two.
static void holdSignals(sigset_t *old)
{
    sigset_t set;
    endingSignals(&set);
    sigprocmask(SIG_BLOCK, &set, old);
}

static void releaseSignals(const sigset_t *old)
{
    sigprocmask(SIG_SETMASK, old, nullptr);
}

static void put32(unsigned char *p, unsigned v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

static int writeAll(int fd, const void *data, size_t size)
{
    const char *p = (const char *)data;
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        p += n;
        size -= (size_t)n;
    }
    return 1;
}

// RIFF, fmt (IEEE float, 18 bytes), fact and data, the lengths as sox gives
// them when it cannot go back to fill them in.
static int writeStreamHeader(int fd, int channels, int rate, char *why, size_t whySize)
{
    static const unsigned kUnknownData = 0x7ffff000;
    unsigned long long byteRate = (unsigned long long)rate * (unsigned)channels * 4;
    if (byteRate > 0xffffffffull) {
        snprintf(why, whySize, "%d channels at %d Hz are more bytes a second than WAV's 32 bits hold", channels, rate);
        return 0;
    }
    unsigned char h[58] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0, 3, 0};
    put32(h + 4, kUnknownData + 50);
    h[22] = (unsigned char)channels;
    put32(h + 24, (unsigned)rate);
    put32(h + 28, (unsigned)byteRate);
    h[32] = (unsigned char)(channels * 4);
    h[34] = 32;
    memcpy(h + 38, "fact", 4);
    put32(h + 42, 4);
    put32(h + 46, kUnknownData / (4 * channels));
    memcpy(h + 50, "data", 4);
    put32(h + 54, kUnknownData);
    if (!writeAll(fd, h, sizeof h)) {
        snprintf(why, whySize, "%s", strerror(errno));
        return 0;
    }
    return 1;
}

// The header, fmt and fact chunks of a float WAV, with room to spare.
static const long long kWavHeaderBytes = 80;

long long wavFramesWithin(int channels, long long limit)
{
    return (limit - kWavHeaderBytes) / (4LL * channels);
}

int wavOutputFormat(int format, long long frames, int channels, long long limit)
{
    if ((format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || frames <= wavFramesWithin(channels, limit))
        return format;
    return SF_FORMAT_RF64 | (format & SF_FORMAT_SUBMASK);
}

// The name path finally stands for: symbolic links followed, each one
// relative to the directory it lies in. Whatever the chain ends on, present
// or not, is what is written.
static int followLinks(const char *path, char *target, size_t size, char *why, size_t whySize)
{
    if (snprintf(target, size, "%s", path) >= (int)size) {
        snprintf(why, whySize, "%s", strerror(ENAMETOOLONG));
        return 0;
    }
    for (int hops = 0;; hops++) {
        struct stat st;
        if (lstat(target, &st) != 0 || !S_ISLNK(st.st_mode))
            return 1;
        if (hops == 40) {
            snprintf(why, whySize, "%s", strerror(ELOOP));
            return 0;
        }
        char link[4096];
        ssize_t n = readlink(target, link, sizeof link - 1);
        if (n < 0) {
            snprintf(why, whySize, "%s", strerror(errno));
            return 0;
        }
        link[n] = 0;
        const char *slash = strrchr(target, '/');
        int dirLength = link[0] == '/' || !slash ? 0 : (int)(slash - target + 1);
        char next[4096];
        if (snprintf(next, sizeof next, "%.*s%s", dirLength, target, link) >= (int)sizeof next ||
            snprintf(target, size, "%s", next) >= (int)size) {
            snprintf(why, whySize, "%s", strerror(ENAMETOOLONG));
            return 0;
        }
    }
}

static const char kTempPrefix[] = ".polezo-filter-";

// Temporaries a killed run left in dir: ours by name and owner, and their
// process gone.
static void clearLeftTemps(const char *dir)
{
    DIR *d = opendir(dir[0] ? dir : ".");
    if (!d)
        return;
    size_t prefix = sizeof kTempPrefix - 1;
    while (struct dirent *e = readdir(d)) {
        if (strncmp(e->d_name, kTempPrefix, prefix) != 0)
            continue;
        char *end;
        long pid = strtol(e->d_name + prefix, &end, 10);
        if (end == e->d_name + prefix || *end != '-' || strlen(end) != 7 || pid <= 0 || pid == (long)getpid())
            continue;
        if (kill((pid_t)pid, 0) == 0 || errno != ESRCH)
            continue;
        char name[4096];
        struct stat st;
        if (snprintf(name, sizeof name, "%s%s", dir, e->d_name) < (int)sizeof name && lstat(name, &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(name);
    }
    closedir(d);
}

// The system's reason for a failed write, where it has one: libsndfile's
// own for a full disk is "Unspecified internal error" or worse.
static const char *systemCause(void)
{
    static const int kCauses[] = {ENOSPC, EDQUOT, EFBIG, EIO, EPIPE, EROFS, ENXIO};
    for (int e : kCauses)
        if (errno == e)
            return strerror(e);
    return nullptr;
}

// Why libsndfile would not open an output of this kind, or write its first
// frames (Vorbis sets up its encoder there), in words that name the limit
// where "Format not recognised" does not.
static void cannotWrite(const SF_INFO *info, const char *said, char *why, size_t whySize)
{
    int major = info->format & SF_FORMAT_TYPEMASK;
    SF_FORMAT_INFO kind = {};
    kind.format = major;
    const char *name = sf_command(nullptr, SFC_GET_FORMAT_INFO, &kind, sizeof kind) == 0 ? kind.name : "this kind";
    if (major == SF_FORMAT_FLAC && info->channels > 8)
        snprintf(why, whySize, "FLAC holds at most 8 channels, and the input has %d", info->channels);
    else if (systemCause())
        snprintf(why, whySize, "%s", systemCause());
    else if (strstr(said, "not recognised"))
        snprintf(why, whySize, "libsndfile cannot write %s with %d channel%s at %d Hz", name, info->channels,
                 info->channels == 1 ? "" : "s", info->samplerate);
    else
        snprintf(why, whySize, "%s", said);
}

// Written as it goes to a descriptor that cannot be replaced: WAV with the
// stream header, any other kind through libsndfile where the descriptor
// can seek.
static int openDirect(SoundOut *out, int fd, SF_INFO *info, const char *seekless, char *why, size_t whySize)
{
    if ((info->format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && seekless) {
        out->streamFd = fd;
        return writeStreamHeader(fd, out->channels, info->samplerate, why, whySize);
    }
    if (seekless) {
        snprintf(why, whySize, "%s, and only WAV is written where it cannot seek", seekless);
        return 0;
    }
    errno = 0;
    out->sf = sf_open_fd(fd, SFM_WRITE, info, out->ownsFd);
    if (!out->sf) {
        cannotWrite(info, sf_strerror(nullptr), why, whySize);
        return 0;
    }
    return 1;
}

static int openStandardOutput(SoundOut *out, SF_INFO *info, char *why, size_t whySize)
{
    int fd = STDOUT_FILENO;
    if (isatty(fd)) {
        snprintf(why, whySize, "standard output is a terminal");
        return 0;
    }
    // libsndfile goes back to fill in the header: only a file it starts
    // at the beginning of, and not one opened to append, takes that.
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    const char *seekless = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        seekless = "standard output is not a file";
    else if (flags < 0 || (flags & O_APPEND))
        seekless = "standard output appends";
    else if (lseek(fd, 0, SEEK_CUR) != 0)
        seekless = "standard output does not start the file";
    return openDirect(out, fd, info, seekless, why, whySize);
}

static int openDevice(SoundOut *out, const char *target, SF_INFO *info, char *why, size_t whySize)
{
    int fd = open(target, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        snprintf(why, whySize, "%s", strerror(errno));
        return 0;
    }
    if (isatty(fd)) {
        snprintf(why, whySize, "a terminal");
        close(fd);
        return 0;
    }
    out->ownsFd = 1;  // libsndfile's to close, or ours when the stream header went first
    int ok = openDirect(out, fd, info, lseek(fd, 0, SEEK_CUR) < 0 ? "a pipe" : nullptr, why, whySize);
    out->closeStream = out->streamFd >= 0;
    if (!ok) {
        if (!out->sf)
            close(fd);
        out->streamFd = -1;
        out->closeStream = 0;
    }
    return ok;
}

int openSoundOut(SoundOut *out, const char *path, int channels, int rate, long long frames, char *why,
                 size_t whySize)
{
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = soundFormatFor(path);
    out->path = path;
    out->temp[0] = 0;
    out->target[0] = 0;
    out->sf = nullptr;
    out->streamFd = -1;
    out->ownsFd = 0;
    out->closeStream = 0;
    out->channels = channels;
    out->rate = rate;
    out->failure = nullptr;
    out->written = 0;
    int format = wavOutputFormat(info.format, frames, channels, kWavLimitBytes);
    out->wasRf64 = format != info.format;
    info.format = format;
    out->format = format;
    // A length not known beforehand is WAV as ever, guarded where it ends.
    out->framesWithin = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && strcmp(path, "-") != 0
                            ? wavFramesWithin(channels, kWavLimitBytes)
                            : -1;
    if (strcmp(path, "-") == 0)
        return openStandardOutput(out, &info, why, whySize);
    // A FIFO, a device or a socket at the end of the name is opened by the
    // name, which the kernel follows as no path can (/dev/stdout on a
    // pipe leads to "pipe:[...]").
    struct stat end;
    if (stat(path, &end) == 0 && !S_ISREG(end.st_mode) && !S_ISDIR(end.st_mode)) {
        snprintf(out->target, sizeof out->target, "%s", path);
        return openDevice(out, path, &info, why, whySize);
    }
    if (!followLinks(path, out->target, sizeof out->target, why, whySize))
        return 0;
    struct stat st;
    int exists = stat(out->target, &st) == 0;
    if (!exists && errno != ENOENT) {
        snprintf(why, whySize, "%s", strerror(errno));
        return 0;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        snprintf(why, whySize, "%s", strerror(EISDIR));
        return 0;
    }
    if (exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
        return openDevice(out, out->target, &info, why, whySize);
    if (exists && !S_ISREG(st.st_mode)) {
        snprintf(why, whySize, "not a file, a FIFO or a device");
        return 0;
    }
    // A file the user could not write is not replaced behind its back, and
    // one protected from every writer is not replaced even for root.
    if (exists && access(out->target, W_OK) != 0) {
        snprintf(why, whySize, "%s", strerror(errno));
        return 0;
    }
    if (exists && (st.st_mode & 0222) == 0) {
        snprintf(why, whySize, "write-protected (mode %04o)", (unsigned)(st.st_mode & 07777));
        return 0;
    }

    const char *slash = strrchr(out->target, '/');
    int dirLength = slash ? (int)(slash - out->target + 1) : 0;
    char dir[4096];
    snprintf(dir, sizeof dir, "%.*s", dirLength, out->target);
    clearLeftTemps(dir);
    // A short name of its own, so that any name the file system takes for
    // the output leaves room for the temporary's.
    if (snprintf(out->temp, sizeof out->temp, "%s%s%ld-XXXXXX", dir, kTempPrefix, (long)getpid()) >=
        (int)sizeof out->temp) {
        snprintf(why, whySize, "%s", strerror(ENAMETOOLONG));
        return 0;
    }
    watchSignals();
    sigset_t held;
    holdSignals(&held);
    memcpy(pendingTemp, out->temp, sizeof pendingTemp);
    int fd = mkstemp(pendingTemp);
    int made = errno;
    if (fd >= 0) {
        memcpy(out->temp, pendingTemp, sizeof out->temp);
        tempPending = 1;
    }
    releaseSignals(&held);
    if (fd < 0) {
        snprintf(why, whySize, "%s", strerror(made));
        out->temp[0] = 0;
        return 0;
    }
    if (exists) {
        // The old file's owner where permitted, then its mode (a change of
        // owner clears the set-id bits).
        if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, (uid_t)-1, st.st_gid) != 0) {
            // Kept as ours: only the owner, or root, gives a file away.
        }
        fchmod(fd, st.st_mode & 07777);
    } else {
        // mkstemp's 0600 is for the temporary name; the result is an ordinary file.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    errno = 0;
    out->sf = sf_open_fd(fd, SFM_WRITE, &info, 1);
    if (!out->sf) {
        cannotWrite(&info, sf_strerror(nullptr), why, whySize);
        close(fd);
        abandonSoundOut(out);
        return 0;
    }
    sf_command(out->sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return 1;
}

// The samples are in the machine's own order, little-endian on every
// machine Polezo builds for, as WAV has them.
int writeSoundOut(SoundOut *out, const float *frames, long count)
{
    if (out->sf && out->framesWithin >= 0 && out->written + count > out->framesWithin) {
        out->failure = "the sound passes the 4 GiB a WAV header holds; name the output .rf64 or .w64";
        return 0;
    }
    out->written += count;
    if (out->streamFd >= 0)
        return writeAll(out->streamFd, frames, sizeof(float) * (size_t)(count * out->channels));
    errno = 0;
    if (sf_writef_float(out->sf, frames, count) == count)
        return 1;
    SF_INFO info = {};
    info.format = out->format;
    info.channels = out->channels;
    info.samplerate = out->rate;
    cannotWrite(&info, sf_strerror(out->sf), out->failureText, sizeof out->failureText);
    out->failure = out->failureText;
    return 0;
}

int finishSoundOut(SoundOut *out, char *why, size_t whySize)
{
    if (out->streamFd >= 0) {
        int fd = out->streamFd;
        out->streamFd = -1;
        if (out->closeStream && close(fd) != 0) {
            snprintf(why, whySize, "%s", strerror(errno));
            return 0;
        }
        return 1;
    }
    errno = 0;
    int closed = sf_close(out->sf);
    out->sf = nullptr;
    if (closed != 0) {
        const char *cause = systemCause();
        snprintf(why, whySize, "%s", cause ? cause : sf_error_number(closed));
        abandonSoundOut(out);
        return 0;
    }
    if (out->temp[0] == 0)
        return 1;
    sigset_t held;
    holdSignals(&held);
    int renamed = rename(out->temp, out->target) == 0;
    int failed = errno;
    if (renamed) {
        tempPending = 0;
        out->temp[0] = 0;
    }
    releaseSignals(&held);
    if (!renamed) {
        snprintf(why, whySize, "%s", strerror(failed));
        abandonSoundOut(out);
        return 0;
    }
    return 1;
}

void abandonSoundOut(SoundOut *out)
{
    if (out->sf)
        sf_close(out->sf);
    out->sf = nullptr;
    if (out->streamFd >= 0 && out->closeStream)
        close(out->streamFd);
    out->streamFd = -1;
    if (out->temp[0]) {
        sigset_t held;
        holdSignals(&held);
        unlink(out->temp);
        tempPending = 0;
        out->temp[0] = 0;
        releaseSignals(&held);
    }
}
