#include "pipe_reader.h"

#include <sched.h>

// A thread that shares its process's descriptor table pays an atomic
// reference on the file in every read(2); the reader makes one per byte. Its
// own copy of the table (standard input and output and the wake-up pipe are
// all open before it starts) takes the single-threaded path instead, about a
// sixth of the reader's time when lines stream in.
void unshareReaderFiles(void)
{
    unshare(CLONE_FILES);
}
