// What one line from standard input means, as plain functions of its text,
// and the one way a line is read.
#ifndef POLEZO_LINE_PROTOCOL_H
#define POLEZO_LINE_PROTOCOL_H

#include <cstdio>

// A line of up to 1023 characters and its NUL. A longer line is read in
// pieces of this size, and its first piece says what the whole line is.
const int kLinePieceSize = 1024;

enum LineKind {
    LINE_EXIT,          // begins with "Exit": say goodbye and end
    LINE_PASS_THROUGH,  // begins with "/": copied to standard output as it is
    LINE_PARAMETERS,    // anything else: up to four numbers, then a redraw
};

LineKind classifyLine(const char *line);

// The fields of a parameter line, in the order they come; the viewer's
// params hold them in the same order.
enum LineField { LINE_POLE_HZ, LINE_POLE_RADIUS, LINE_ZERO_HZ, LINE_ZERO_RADIUS, LINE_FIELD_COUNT };

// Reads up to four numbers with sscanf %f rules into values, in the order of
// the fields. Conversion stops at the first field that does not convert; the
// fields before it are stored and the rest keep their values. Returns how
// many converted.
int parseParameterLine(const char *line, float values[LINE_FIELD_COUNT]);

// fgets at size bytes, but also says how many bytes came, NULs included.
// Returns 0 at the end of input or on a read error (ferror tells which).
int readLinePiece(FILE *in, char *buf, int size);

#endif
