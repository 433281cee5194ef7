#include "sound_files.h"

#include "constants.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

SNDFILE *openSoundIn(const char *path, SF_INFO *info, char *why, size_t whySize)
{
    memset(info, 0, sizeof *info);
    SNDFILE *sf = strcmp(path, "-") == 0 ? sf_open_fd(STDIN_FILENO, SFM_READ, info, 0) : sf_open(path, SFM_READ, info);
    if (!sf) {
        // libsndfile says "System error" for a file it could not open at all.
        if (strcmp(path, "-") != 0 && access(path, R_OK) != 0)
            snprintf(why, whySize, "%s", strerror(errno));
        else
            snprintf(why, whySize, "not a sound file libsndfile reads (%s)", sf_strerror(nullptr));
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

// Averaged over the channels, a chunk at a time.
static float *readMono(SNDFILE *sf, const SF_INFO &info, long *frames)
{
    static float chunk[4096 * kMaxChannels];
    long cap = 1 << 16, n = 0;
    float *mono = (float *)malloc(sizeof(float) * cap);
    for (sf_count_t got; mono && (got = sf_readf_float(sf, chunk, 4096)) > 0;) {
        if (n + got > cap) {
            cap = 2 * (n + got);
            float *grown = (float *)realloc(mono, sizeof(float) * cap);
            if (!grown)
                free(mono);
            mono = grown;
            if (!mono)
                break;
        }
        for (sf_count_t i = 0; i < got; i++) {
            double sum = 0;
            for (int c = 0; c < info.channels; c++)
                sum += chunk[i * info.channels + c];
            mono[n + i] = (float)(sum / info.channels);
        }
        n += got;
    }
    *frames = n;
    return mono;
}

float *loadSoundLoop(const char *path, long *length, char *why, size_t whySize)
{
    SF_INFO info;
    SNDFILE *sf = openSoundIn(path, &info, why, whySize);
    if (!sf)
        return nullptr;
    if (info.frames > (sf_count_t)kMaxLoopSeconds * info.samplerate) {
        snprintf(why, whySize, "longer than %d minutes", kMaxLoopSeconds / 60);
        sf_close(sf);
        return nullptr;
    }
    long frames;
    float *mono = readMono(sf, info, &frames);
    sf_close(sf);
    if (!mono || frames == 0) {
        snprintf(why, whySize, mono ? "no samples" : "out of memory");
        free(mono);
        return nullptr;
    }
    if (info.samplerate == kSampleRate) {
        *length = frames;
        return mono;
    }
    long out = (long)((double)frames * kSampleRate / info.samplerate);
    if (out < 1)
        out = 1;
    float *at44100 = (float *)malloc(sizeof(float) * out);
    if (!at44100) {
        snprintf(why, whySize, "out of memory");
        free(mono);
        return nullptr;
    }
    for (long i = 0; i < out; i++) {
        double t = (double)i * info.samplerate / kSampleRate;
        long k = (long)t;
        double f = t - k;
        float a = mono[k], b = k + 1 < frames ? mono[k + 1] : mono[0];
        at44100[i] = (float)(a + (b - a) * f);
    }
    free(mono);
    *length = out;
    return at44100;
}

// ---- output -----------------------------------------------------------------

static void removeTempAndDie(int sig)
{
    if (tempPending)
        unlink(pendingTemp);
    signal(sig, SIG_DFL);
    raise(sig);
}

static void watchSignals(void)
{
    static const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    for (int sig : kSignals)
        signal(sig, removeTempAndDie);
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
static int writePipeHeader(int fd, int channels, int rate)
{
    static const unsigned kUnknownData = 0x7ffff000;
    unsigned char h[58] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0, 3, 0};
    put32(h + 4, kUnknownData + 50);
    h[22] = (unsigned char)channels;
    put32(h + 24, (unsigned)rate);
    put32(h + 28, (unsigned)(rate * channels * 4));
    h[32] = (unsigned char)(channels * 4);
    h[34] = 32;
    memcpy(h + 38, "fact", 4);
    put32(h + 42, 4);
    put32(h + 46, kUnknownData / (4 * channels));
    memcpy(h + 50, "data", 4);
    put32(h + 54, kUnknownData);
    return writeAll(fd, h, sizeof h);
}

int openSoundOut(SoundOut *out, const char *path, int channels, int rate, char *why, size_t whySize)
{
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = soundFormatFor(path);
    out->path = path;
    out->temp[0] = 0;
    out->sf = nullptr;
    out->pipeFd = -1;
    out->channels = channels;
    if (strcmp(path, "-") == 0) {
        if (lseek(STDOUT_FILENO, 0, SEEK_CUR) < 0) {
            out->pipeFd = STDOUT_FILENO;
            if (!writePipeHeader(out->pipeFd, channels, rate)) {
                snprintf(why, whySize, "%s", strerror(errno));
                return 0;
            }
            return 1;
        }
        out->sf = sf_open_fd(STDOUT_FILENO, SFM_WRITE, &info, 0);
        if (!out->sf) {
            snprintf(why, whySize, "%s", sf_strerror(nullptr));
            return 0;
        }
        return 1;
    }
    const char *slash = strrchr(path, '/');
    int dirLength = slash ? (int)(slash - path + 1) : 0;
    if (snprintf(out->temp, sizeof out->temp, "%.*s.polezo-%s.XXXXXX", dirLength, path,
                 slash ? slash + 1 : path) >= (int)sizeof out->temp) {
        snprintf(why, whySize, "name too long");
        return 0;
    }
    watchSignals();
    memcpy(pendingTemp, out->temp, sizeof pendingTemp);
    int fd = mkstemp(pendingTemp);
    if (fd < 0) {
        snprintf(why, whySize, "%s", strerror(errno));
        return 0;
    }
    memcpy(out->temp, pendingTemp, sizeof out->temp);
    tempPending = 1;
    // mkstemp's 0600 is for the temporary name; the result is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    out->sf = sf_open_fd(fd, SFM_WRITE, &info, 1);
    if (!out->sf) {
        snprintf(why, whySize, "%s", sf_strerror(nullptr));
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
    if (out->pipeFd >= 0)
        return writeAll(out->pipeFd, frames, sizeof(float) * (size_t)(count * out->channels));
    return sf_writef_float(out->sf, frames, count) == count;
}

int finishSoundOut(SoundOut *out, char *why, size_t whySize)
{
    if (out->pipeFd >= 0)
        return 1;
    int closed = sf_close(out->sf);
    out->sf = nullptr;
    if (closed != 0) {
        snprintf(why, whySize, "%s", sf_error_number(closed));
        abandonSoundOut(out);
        return 0;
    }
    if (out->temp[0] == 0)
        return 1;
    if (rename(out->temp, out->path) != 0) {
        snprintf(why, whySize, "%s", strerror(errno));
        abandonSoundOut(out);
        return 0;
    }
    tempPending = 0;
    out->temp[0] = 0;
    return 1;
}

void abandonSoundOut(SoundOut *out)
{
    if (out->sf)
        sf_close(out->sf);
    out->sf = nullptr;
    if (out->temp[0]) {
        unlink(out->temp);
        tempPending = 0;
        out->temp[0] = 0;
    }
}
