// A cascade written out in each export format of the line (export.h), as
// each ecosystem runs a chain: C arrays of N sections and a loop that runs
// them, JSON with scipy's "sos", sos rows, CMSIS-DSP's numStages and
// pCoeffs, one Faust chain, a CSV row a section, Equalizer APO's filters,
// and the cascade's own text. The gain goes where each expects it: into
// the first section's b (scipy's sosfilt, CMSIS, Faust, C, CSV, sos,
// Equalizer APO), or on its own line in the cascade's text.
#ifndef POLEZO_CASCADE_CASCADE_EXPORT_H
#define POLEZO_CASCADE_CASCADE_EXPORT_H

#include "cascade.h"
#include "export.h"

#include <string>

// The cascade with its gain moved into the first section's b.
Cascade cascadeGainInFirst(const Cascade &c);

// Appends the cascade to out in format f (floats or, where the format has
// both, doubles with useDouble). 0 when a number is not finite where the
// format holds it, with nothing appended.
int formatCascadeExport(ExportFormat f, int useDouble, const Cascade &c, std::string *out);

#endif
