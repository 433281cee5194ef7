// Sound files through libsndfile: for polezo-design filter, any format it
// reads in, the output's format from its name, and an output that appears
// whole or not at all; for the panel's Listen, a file as one mono loop.
#ifndef POLEZO_DESIGN_SOUND_FILES_H
#define POLEZO_DESIGN_SOUND_FILES_H

#include <sndfile.h>

#include <cstddef>

const int kMaxChannels = 16;

// "-" is standard input. Null with the reason in why.
SNDFILE *openSoundIn(const char *path, SF_INFO *info, char *why, size_t whySize);

// libsndfile's major format and encoding for a file name: its extension,
// 32-bit float WAV for "-" and for names it does not know.
int soundFormatFor(const char *path);

// An output being written: to a temporary file beside path, renamed onto
// path when finished, removed when abandoned or when a signal ends the
// program first. "-" is standard output, which has nothing to remove; a
// pipe there gets float WAV with the unknown length sox writes to a pipe,
// since libsndfile cannot write WAV where it cannot seek.
struct SoundOut {
    SNDFILE *sf;        // null for a pipe
    int pipeFd;         // -1 unless a pipe
    int channels;
    const char *path;
    char temp[4096];
};

int openSoundOut(SoundOut *out, const char *path, int channels, int rate, char *why, size_t whySize);
int writeSoundOut(SoundOut *out, const float *frames, long count);
int finishSoundOut(SoundOut *out, char *why, size_t whySize);
void abandonSoundOut(SoundOut *out);

// The whole of path mixed to mono and brought to 44100 Hz (linear
// interpolation), at most kMaxLoopSeconds; malloc'd, for free(). Null with
// the reason in why.
const int kMaxLoopSeconds = 600;
float *loadSoundLoop(const char *path, long *length, char *why, size_t whySize);

#endif
