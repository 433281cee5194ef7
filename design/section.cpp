#include "section.h"

#include <cstring>

#include "filter.h"
#include "line_protocol.h"

#include <cmath>
#include <cstdio>

int formatSectionLine(Section s, char *buf, size_t size)
{
    // Nine significant digits name every float exactly.
    return snprintf(buf, size, "%.9g %.9g %.9g %.9g\n", s.poleHz, s.poleRadius, s.zeroHz, s.zeroRadius);
}

int sectionHasFixedZeros(Section s)
{
    return isFixedZeroPair(s.zeroHz, s.zeroRadius);
}

int parseSectionLine(const char *text, Section *s)
{
    // The viewer's reader never holds more of a line than one piece.
    char piece[kLinePieceSize];
    snprintf(piece, sizeof piece, "%s", text);
    float values[LINE_FIELD_COUNT] = {s->poleHz, s->poleRadius, s->zeroHz, s->zeroRadius};
    int n = parseParameterLine(piece, values);
    s->poleHz = values[LINE_POLE_HZ];
    s->poleRadius = values[LINE_POLE_RADIUS];
    s->zeroHz = values[LINE_ZERO_HZ];
    s->zeroRadius = values[LINE_ZERO_RADIUS];
    return n;
}

static float between(float from, float to, double t, int geometric)
{
    if (from == to)
        return from;
    if (geometric && from > 0 && to > 0)
        return (float)(from * exp(t * log((double)to / from)));
    return (float)(from + ((double)to - from) * t);
}

static int blankLine(const char *piece)
{
    return piece[strspn(piece, " \t\r\n")] == '\0';
}

static int readParameterLine(LineInput *in, Section *s, long *lineNumber, int skipBlank);

int readSectionLine(FILE *in, Section *s)
{
    LineInput input = lineInput(in);
    long lineNumber = 0;
    return readParameterLine(&input, s, &lineNumber, 1);
}

int readSectionLineCounted(FILE *in, Section *s, long *lineNumber)
{
    LineInput input = lineInput(in);
    return readParameterLine(&input, s, lineNumber, 0);
}

LineInput lineInput(FILE *f)
{
    LineInput in;
    in.f = f;
    in.heldLength = 0;
    in.heldAt = 0;
    return in;
}

int holdFirstLine(LineInput *in, char *buf)
{
    int n = 0;
    if (in->heldLength == 0) {
        int c;
        while (n < kHeldLineSize && (c = getc(in->f)) != EOF) {
            in->held[n++] = (char)c;
            if (c == '\n')
                break;
        }
        in->heldLength = n;
        in->heldAt = 0;
    }
    memcpy(buf, in->held, n);
    buf[n] = '\0';
    return n;
}

void dropHeld(LineInput *in)
{
    in->heldAt = in->heldLength;
}

int readSectionLineFrom(LineInput *in, Section *s)
{
    long lineNumber = 0;
    return readParameterLine(in, s, &lineNumber, 1);
}

// readLinePiece of in, what is held served first: a held line that stops
// short of its end goes on from the stream in the same piece, so a line
// reads the same whether or not its start was held.
static int readPiece(LineInput *in, char *buf, int size)
{
    int n = 0;
    while (in->heldAt < in->heldLength && n < size - 1) {
        char c = in->held[in->heldAt++];
        buf[n++] = c;
        if (c == '\n') {
            buf[n] = '\0';
            return n;
        }
    }
    if (n < size - 1)
        return n + readLinePiece(in->f, buf + n, size - n);
    buf[n] = '\0';
    return n;
}

static int readParameterLine(LineInput *in, Section *s, long *lineNumber, int skipBlank)
{
    char piece[kLinePieceSize], rest[kLinePieceSize];
    int length;
    while ((length = readPiece(in, piece, sizeof piece)) > 0) {
        ++*lineNumber;
        // The rest of a long line is read and set aside.
        int ends = piece[length - 1] == '\n';
        int blank = ends && blankLine(piece);
        while (!ends) {
            int n = readPiece(in, rest, sizeof rest);
            if (n == 0)
                break;
            ends = rest[n - 1] == '\n';
        }
        if (skipBlank && blank)
            continue;
        LineKind kind = classifyLine(piece);
        if (kind == LINE_EXIT)
            return 0;
        if (kind == LINE_PARAMETERS) {
            parseSectionLine(piece, s);
            return 1;
        }
    }
    return 0;
}

Section sweepSection(Section from, Section to, double t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    Section s = {between(from.poleHz, to.poleHz, t, 1), between(from.poleRadius, to.poleRadius, t, 0),
                 between(from.zeroHz, to.zeroHz, t, 1), between(from.zeroRadius, to.zeroRadius, t, 0)};
    return s;
}
