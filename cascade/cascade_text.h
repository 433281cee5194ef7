// The cascade as text, for people and programs alike (polezo-cascade(5)):
//
//   polezo-cascade 1
//   rate 48000
//   gain 0.0001
//   1 2 1 1 -1.8 0.81    # b0 b1 b2 a0 a1 a2, one section a line
//
// The header is the first line and tells a cascade from plain lines. A '#'
// begins a comment to the end of its line; blank lines are nothing. Numbers
// are written with %.17g, so a cascade read back is the one written, bit
// for bit. A file that does not read is refused whole, with its line number
// and the reason, and nothing of it is used.
#ifndef POLEZO_CASCADE_CASCADE_TEXT_H
#define POLEZO_CASCADE_CASCADE_TEXT_H

#include "cascade.h"

#include <cstdio>
#include <string>

extern const char kCascadeHeader[];   // "polezo-cascade 1"

// 1 when text is the header line (spaces and a comment after it allowed).
int isCascadeHeader(const char *text);

// Appends the cascade as its text, each section with a comment saying where
// its poles and zeros are.
void formatCascade(const Cascade &c, std::string *out);

// Reading, a line at a time, so that a command can look at a first line
// before it knows what it reads.
struct CascadeReader {
    Cascade cascade;
    int line;           // the number of the last line given
    int sawHeader, sawRate, sawGain;
};
void cascadeReaderStart(CascadeReader *r);
// One line, without its newline. 0 when it is refused, the reason in why.
int cascadeReaderLine(CascadeReader *r, const char *text, char *why, int size);
// The cascade, once every line is in; 0 when it is not whole (no rate, no
// section), the reason in why.
int cascadeReaderFinish(CascadeReader *r, Cascade *out, char *why, int size);

// Reads a whole file (the header first) into *out. 0 when refused: *line is
// the line at fault (0 for the file as a whole, as a read error) and why the
// reason.
int readCascade(FILE *in, Cascade *out, int *line, char *why, int size);

#endif
