// polezo-design filter, the one subcommand that reads and writes sound.
#ifndef POLEZO_DESIGN_FILTER_COMMAND_H
#define POLEZO_DESIGN_FILTER_COMMAND_H

int runFilter(const char *name, int argc, char **argv);

#endif
