#ifndef POLEZO_PROCESS_EXIT_H
#define POLEZO_PROCESS_EXIT_H

// Ends the process now with this status, from either thread.
[[noreturn]] void quit(int status);

#endif
