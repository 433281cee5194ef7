// libFuzzer: any bytes through the readers of outside text, the cascade's
// own format and the three imports, under AddressSanitizer and UBSan. What
// reads must be a cascade that writes out and reads back the same.
#include "cascade_export.h"
#include "cascade_import.h"
#include "cascade_text.h"

#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    std::string text((const char *)data, size);
    for (int f = 0; f < IMPORT_FORMAT_COUNT; f++) {
        Cascade c;
        ImportError err;
        if (importCascade((ImportFormat)f, text, 48000, &c, &err)) {
            std::string out;
            for (int e = 0; e < EXPORT_FORMAT_COUNT; e++)
                formatCascadeExport((ExportFormat)e, 0, c, &out);
        }
    }
    FILE *in = fmemopen((void *)text.data(), text.size(), "r");
    if (!in)
        return 0;
    Cascade c;
    int line;
    char why[256];
    if (readCascade(in, &c, &line, why, sizeof why)) {
        std::string out;
        formatCascade(c, &out);
        FILE *back = fmemopen((void *)out.data(), out.size(), "r");
        Cascade again;
        if (!back || !readCascade(back, &again, &line, why, sizeof why) || again.count != c.count ||
            memcmp(again.sections, c.sections, sizeof c.sections[0] * c.count) != 0)
            __builtin_trap();
        fclose(back);
    }
    fclose(in);
    return 0;
}
