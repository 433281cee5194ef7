// Cascades from the forms other tools write them in: scipy's sos rows (six
// numbers a section, or five without a0, comma- or space-separated, a CSV
// header allowed), JSON (an object with "sos" and "fs", the line's own
// export with "b" and "a", or a bare array of rows), and the filter text of
// Equalizer APO and Room EQ Wizard ("Preamp: -6 dB", "Filter 1: ON PK Fc
// 1000 Hz Gain -3.0 dB Q 1.41", the IIR coefficient form). What a format
// does not define, or Polezo cannot make, is refused with the line number.
#ifndef POLEZO_CASCADE_CASCADE_IMPORT_H
#define POLEZO_CASCADE_CASCADE_IMPORT_H

#include "cascade.h"

#include <string>

enum ImportFormat {
    IMPORT_SOS,
    IMPORT_JSON,
    IMPORT_EQAPO,
    IMPORT_FORMAT_COUNT,
};

const char *importFormatName(ImportFormat f);
int importFormatFromName(const char *name, ImportFormat *f);
// "sos, json or eqapo", for a complaint.
std::string importFormatList(void);

struct ImportError {
    int line;          // 0 for the text as a whole
    char why[256];
};

// The cascade text holds, at rate fs unless the text names its own (JSON's
// "fs"). 0 when refused, the line and the reason in *err.
int importCascade(ImportFormat f, const std::string &text, double fs, Cascade *out, ImportError *err);

#endif
