#include "pipe_reader.h"

// Nothing to gain here: the descriptor table stays shared.
void unshareReaderFiles(void)
{
}
