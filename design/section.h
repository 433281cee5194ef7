// One line for Polezo, as values: the pole pair and the zero pair, in the
// order the viewer reads them. Formatting and parsing go through the
// viewer's own line format, so what the companions send reads back exactly.
#ifndef POLEZO_DESIGN_SECTION_H
#define POLEZO_DESIGN_SECTION_H

#include <cstddef>
#include <cstdio>

struct Section {
    float poleHz;
    float poleRadius;
    float zeroHz;       // -1 with zeroRadius -1: the fixed zeros at z = 1 and z = -1
    float zeroRadius;
};

// "F R FZ RZ\n" with %.9g, which reads back through the viewer's parser to
// the same four floats. Returns what snprintf returns.
int formatSectionLine(Section s, char *buf, size_t size);

// The zero pair of -1 -1: the fixed zeros at z = 1 and z = -1, as the viewer
// tells them.
int sectionHasFixedZeros(Section s);

// Reads a line as the viewer does: from its first 1023 characters, fields
// that do not convert keeping the values already in *s. Returns how many
// fields converted.
int parseSectionLine(const char *text, Section *s);

// The next parameter line of in into *s, read as the viewer reads its
// standard input: "/" lines pass by, a line beginning "Exit" ends the input,
// a line longer than 1023 characters counts for its first 1023, and the
// rest of it sets nothing. A blank line is nothing here, where the viewer
// would draw the line before it again: to a command that reads filters it
// is no second copy of the one before. 0 at the end, at "Exit" or on a read
// error (ferror tells which).
int readSectionLine(FILE *in, Section *s);
// The same, counting in *lineNumber the lines of in read so far, so the
// line taken is line *lineNumber of the file.
int readSectionLineCounted(FILE *in, Section *s, long *lineNumber);

// A stream read line by line whose first bytes may have been read ahead to
// look at them (a cascade's header): those are held here and served again
// before the rest of the stream, so nothing is pushed back into it.
const int kHeldLineSize = 64;
struct LineInput {
    FILE *f;
    char held[kHeldLineSize];
    int heldLength;
    int heldAt;     // how much of held has been served
};

LineInput lineInput(FILE *f);
// Reads ahead up to the end of in's first line, at most kHeldLineSize bytes,
// and holds them; copies them into buf (size kHeldLineSize + 1) as a string.
// Returns how many; 0 also when something is held already.
int holdFirstLine(LineInput *in, char *buf);
// What is held counts as served: the line held was taken for what it is.
void dropHeld(LineInput *in);
// readSectionLine from in, what is held first.
int readSectionLineFrom(LineInput *in, Section *s);

// The line at t in [0, 1] on the way from one line to another: frequencies
// move geometrically, radii linearly; t = 1 gives `to` exactly.
Section sweepSection(Section from, Section to, double t);

#endif
