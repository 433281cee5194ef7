// Polezo without its window: the real reader thread and hand-off, and a main
// thread that sleeps on the wake-up pipe and takes each set as IdleStub does,
// but draws nothing. Set beside the bare loop and Polezo itself, it tells
// the cost of the reader's own code from the cost of drawing beside it.
//
// With nothing to draw the main thread takes every set at once, so the reader
// pays a wake-up per line: the hand-off's worst case. With --slow-take the
// main thread takes only every 50 ms, as if each picture took that long, so
// nearly every set folds into the pending one and what is left is the
// reader's own reading and parsing.
#include "handoff.h"
#include "pipe_reader.h"

#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    bool slow = argc > 1 && std::string(argv[1]) == "--slow-take";
    setbuf(stdin, NULL);
    startPipeThread();
    long takes = 0;
    for (;;) {
        struct pollfd wake = {handoffWakeFd(), POLLIN, 0};
        poll(&wake, 1, -1);
        if (slow)
            usleep(50000);
        float taken[PARAM_COUNT];
        int what = handoffTake(taken);
        if (what & HANDOFF_REDRAW)
            takes++;
        if (what & HANDOFF_EXIT)
            break;
    }
    fprintf(stderr, "reader_alone: %ld sets taken\n", takes);
    fflush(stdout);
    _exit(0);
}
