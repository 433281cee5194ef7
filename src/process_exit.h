#ifndef POLEZO_PROCESS_EXIT_H
#define POLEZO_PROCESS_EXIT_H

// Ends the process now with this status, from either thread; 1 in place of
// 0 once a write to standard output has failed.
[[noreturn]] void quit(int status);

// The reader, when a write to standard output fails: says so on standard
// error the first time (err is the errno) and marks the run as failed.
void reportOutputFailure(int err);

#endif
