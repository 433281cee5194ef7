#include "line_protocol.h"

#include <cstring>

LineKind classifyLine(const char *line)
{
    // Only the first four characters count: "Exit now" and "Exited" end too.
    if (strncmp(line, "Exit", 4) == 0)
        return LINE_EXIT;
    if (line[0] == '/')
        return LINE_PASS_THROUGH;
    return LINE_PARAMETERS;
}

int parseParameterLine(const char *line, float values[LINE_FIELD_COUNT])
{
    int converted = sscanf(line, "%f %f %f %f\n", &values[0], &values[1], &values[2], &values[3]);
    return converted < 0 ? 0 : converted;
}

int readLinePiece(FILE *in, char *buf, int size)
{
    int n = 0;
    while (n < size - 1) {
        int c = getc_unlocked(in);
        if (c == EOF)
            break;
        buf[n++] = (char)c;
        if (c == '\n')
            break;
    }
    buf[n] = '\0';
    return n;
}
