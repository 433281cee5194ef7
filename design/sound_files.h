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

// The frames sf's header says it holds, which may be more than it does
// (a file cut short); what libsndfile reports when the header says no more.
long long soundDeclaredFrames(SNDFILE *sf, const SF_INFO &info);

// libsndfile's major format and encoding for a file name: its extension,
// 32-bit float WAV for "-" and for names it does not know.
int soundFormatFor(const char *path);

// An output being written. A file, or a name not yet taken, is written to
// a temporary file beside it (beside the file a symbolic link leads to),
// renamed onto it when finished with the old file's mode and owner, and
// removed when abandoned or when a signal ends the program first; a FIFO or
// a device is written directly, WAV with the unknown length sox writes to a
// pipe where it cannot seek, and other kinds refused there. "-" is standard
// output, refused when it is a terminal, and given that stream header
// unless it is a file libsndfile can go back to the start of.
struct SoundOut {
    SNDFILE *sf;        // null while the stream header is written
    int streamFd;       // -1 unless written with the stream header
    int ownsFd;         // the descriptor closes with the output
    int closeStream;    // streamFd is ours to close
    int channels, rate, format;
    int wasRf64;        // WAV too long for its header, written as RF64
    long long framesWithin;  // a WAV file's limit, -1 for none
    long long written;       // frames so far
    const char *failure;     // why a write failed, in Polezo's words; null for libsndfile's
    char failureText[200];
    const char *path;
    char target[4096];  // path with its links followed
    char temp[4096];
};

// WAV's 32-bit lengths hold up to 4 GiB.
const long long kWavLimitBytes = 0xffffffffLL;

// The format for an output of format holding frames (-1: not known) of
// channels floats: RF64 in place of WAV when its data is known to pass
// limit bytes. A WAV file of a length not known is refused at the write
// that would pass the limit (framesWithin), never cut short by its header.
int wavOutputFormat(int format, long long frames, int channels, long long limit);
long long wavFramesWithin(int channels, long long limit);

int openSoundOut(SoundOut *out, const char *path, int channels, int rate, long long frames, char *why,
                 size_t whySize);
int writeSoundOut(SoundOut *out, const float *frames, long count);
int finishSoundOut(SoundOut *out, char *why, size_t whySize);
void abandonSoundOut(SoundOut *out);

// The frames info says a file holds; -1 when that is not known (a pipe, a
// stream whose header leaves it open).
long long soundKnownFrames(const SF_INFO &info);

// The whole of path mixed to mono and brought to rate Hz (linear
// interpolation) as it is read, at most kMaxLoopSamples of it (ten minutes
// at 44100 Hz, 106 MB), which is all that is held in memory: a file known
// to be longer is refused before it is read, one of unknown length once it
// passes. Only a regular file, opened so that nothing waits (no FIFO, no
// standard input). malloc'd, for free(). Null with the reason in why.
const int kMaxLoopSeconds = 600;
const long kMaxLoopSamples = kMaxLoopSeconds * 44100L;
float *loadSoundLoop(const char *path, double rate, long *length, char *why, size_t whySize);

#endif
