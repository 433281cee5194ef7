// libFuzzer target: arbitrary bytes on standard input, through the whole
// reader. Nothing may crash, trip a sanitizer or hand over more than it read.
#include "fake_handoff.h"
#include "pipe_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *in = tmpfile();
    FILE *out = tmpfile();
    if (!in || !out)
        abort();
    fwrite(data, 1, size, in);
    rewind(in);
    clearHandoffs();
    int exited = readLines(in, out);

    size_t newlines = 0;
    for (size_t i = 0; i < size; i++)
        newlines += data[i] == '\n';
    long written = ftell(out);
    // At most one redraw per line, and no more output than input plus the farewell.
    if (handedParams.size() > newlines + 1 || written > (long)size + 16 || exited != handedExits)
        abort();
    fclose(in);
    fclose(out);
    return 0;
}
