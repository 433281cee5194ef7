// The floor for Polezo's stream rate: standard input read by the reader's
// own functions (unbuffered, one getc_unlocked at a time, fgets rules at
// 1024 bytes) and each line classified and parsed by them, with no window,
// no thread and no hand-off. "/" lines are echoed and flushed as
// Polezo does, so the probe can mark the end of a stream the same way for
// both; "Exit" ends it.
//
// Variants size what the floor is made of:
//   --idle-thread  the same loop with a second thread that only sleeps, as
//                  Polezo's reader always has the main thread beside it. In a
//                  process whose descriptor table is shared, every read(2)
//                  takes and drops a reference on the file; alone, it need not.
//   --unshare      with --idle-thread: the reading thread first takes a
//                  descriptor table of its own (unshare(CLONE_FILES)), which
//                  brings that fast path back
//   --chunked      read(2) of up to a slot's 1024 bytes at a time and lines
//                  split here, instead of one system call per byte
#include "line_protocol.h"

#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

// The same pieces as readLinePiece, from a block read of whatever the pipe holds.
static char block[1024];
static int blockStart, blockEnd;

static int readPieceChunked(char *buf, int size)
{
    int n = 0;
    while (n < size - 1) {
        if (blockStart == blockEnd) {
            ssize_t got = read(0, block, sizeof block);
            if (got <= 0)
                break;
            blockStart = 0;
            blockEnd = (int)got;
        }
        char c = block[blockStart++];
        buf[n++] = c;
        if (c == '\n')
            break;
    }
    buf[n] = '\0';
    return n;
}

static void *sleepForever(void *)
{
    for (;;)
        pause();
    return nullptr;
}

int main(int argc, char **argv)
{
    bool chunked = false, idleThread = false, unshareFiles = false;
    for (int i = 1; i < argc; i++) {
        chunked |= strcmp(argv[i], "--chunked") == 0;
        idleThread |= strcmp(argv[i], "--idle-thread") == 0;
        unshareFiles |= strcmp(argv[i], "--unshare") == 0;
    }
    if (idleThread) {
        pthread_t t;
        pthread_create(&t, nullptr, sleepForever, nullptr);
    }
    if (unshareFiles && unshare(CLONE_FILES) != 0) {
        perror("unshare");
        return 1;
    }
    setbuf(stdin, NULL);
    static char line[kLinePieceSize];
    float values[LINE_FIELD_COUNT] = {0, 0, 0, 0};
    long parsed = 0;
    for (;;) {
        int length = chunked ? readPieceChunked(line, sizeof line) : readLinePiece(stdin, line, sizeof line);
        if (length == 0)
            break;
        LineKind kind = classifyLine(line);
        if (kind == LINE_EXIT)
            break;
        if (kind == LINE_PASS_THROUGH) {
            fwrite(line, 1, length, stdout);
            fflush(stdout);
            continue;
        }
        parseParameterLine(line, values);
        parsed++;
    }
    // The values are printed so that the parse cannot be optimised away.
    printf("Done: %ld parameter lines, last %g %g %g %g\n", parsed, values[0], values[1], values[2], values[3]);
    fflush(stdout);
    _exit(0);  // the idle thread never joins
}
