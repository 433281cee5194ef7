// The panel's work as text (polezo-panel(5)): the cascade of the library's
// own file, and B beside it, each between "cascade a" or "cascade b" and
// "end" exactly as polezo-cascade(5) writes it, with what the panel adds
// around them: the rate, the selected section, each section's kind and
// bypass, the design row's fields, the plot's axes and Listen's choices.
//
//   polezo-panel 1
//   rate 44100
//   selected 2
//   design peak q f0 "1000" width "2" gain "6" slope "1"
//   cascade a
//   polezo-cascade 1
//   ...
//   end
//   section a 2 peak bypassed
//
// Numbers are written with %.17g and texts quoted with C's escapes, so a
// file read back is the work written, bit for bit and byte for byte. A file
// that does not read is refused whole with its line and the reason, and
// nothing of it is used. A plain cascade file opens too, as A alone.
// No toolkit, and no I/O but reading the stream it is given.
#ifndef POLEZO_PANEL_FILE_H
#define POLEZO_PANEL_FILE_H

#include "cascade.h"

#include <cstdio>
#include <string>

extern const char kPanelFileMagic[];  // "polezo-panel"
const int kPanelFileVersion = 1;

// What a section row of the list calls its section: the design that made
// it ("lowpass", "peak") or "hand"; letters, digits, '-' and '_'.
const int kSectionKindSize = 24;

struct SectionTag {
    char kind[kSectionKindSize];
    int bypassed;  // left out of the response and of what Listen plays
    int hasLine;   // the section was made as the line below, times its b0
    Section line;  // the viewer's line exactly, which its coefficients name only to a float's rounding
};

// A cascade with what the list shows of its sections.
struct PanelChain {
    Cascade cascade;
    SectionTag tags[kCascadeMaxSections];
};

// The design row's fields as the person left them, typed text and all.
enum DesignField { FIELD_F0, FIELD_WIDTH, FIELD_GAIN, FIELD_SLOPE, DESIGN_FIELD_COUNT };
const int kFieldTextSize = 64;
extern const char *const kDesignFieldKeys[DESIGN_FIELD_COUNT];  // "f0", "width", "gain", "slope"

struct DesignFields {
    char type[kSectionKindSize];  // a design's name, as polezo-design takes it
    int widthIsBandwidth;         // the width field holds a bandwidth in Hz, not a Q
    int matched;                  // the matched box is checked
    char text[DESIGN_FIELD_COUNT][kFieldTextSize];
};

enum PlotOverlay { OVERLAY_NONE, OVERLAY_PHASE, OVERLAY_DELAY, OVERLAY_COUNT };
extern const char *const kOverlayNames[OVERLAY_COUNT];  // "none", "phase", "delay"

struct PlotAxes {
    int logAxis;           // 1: log frequency axis, 0: linear
    int freqZoomed;        // 0: the whole range; 1: freqLo..freqHi Hz
    double freqLo, freqHi;
    int dbFixed;           // 0: the range follows the curve; 1: dbTop..dbBottom
    double dbTop, dbBottom;
    int overlay;           // PlotOverlay
    int sectionAlone;      // the readouts and the plot without the gain
};

const int kPathTextSize = 4096;
// A longer line is refused rather than cut: room for a quoted path, each
// byte of it escaped.
const int kPanelLineMax = 4 * kPathTextSize + 64;

struct ListenChoice {
    char source[16];       // a source's name: "noise", "saw", "file" ...
    double pitchHz;
    double levelDb;        // where the peak sits, dBFS
    int playB;             // Listen plays B rather than A
    char sound[kPathTextSize];  // the file source's sound file, "" when none
};

struct PanelDocument {
    double rate;           // Hz; both cascades are at it
    PanelChain a;
    int selected;          // 0-based, within a
    int hasB;
    PanelChain b;
    DesignFields design;
    PlotAxes plot;
    ListenChoice listen;
};

// The work of a panel that has just started on one section: `start` as A's
// one section by hand at 44100 Hz, no B, the design row's first fields.
void defaultPanelDocument(PanelDocument *d, Section start);

// A section's tag for a new one: made by hand, not bypassed.
SectionTag handTag(void);

// Whether a word may be a kind or a design's name.
int isPanelWord(const char *word);

void formatPanelFile(const PanelDocument &d, std::string *out);

// Reads a whole panel file, or a cascade file, into *out, which is left
// alone when it is refused: then 0, *line the line at fault (0 for the file
// as a whole), why the reason. A file written by a newer panel is refused
// with the version it names.
int readPanelFile(FILE *in, PanelDocument *out, int *line, char *why, int size);
// The same from text, as a test or a clipboard has it.
int readPanelText(const std::string &text, PanelDocument *out, int *line, char *why, int size);

// The text between quotes, escaped as the writer does it; and back. 0 when
// the quoted text at *p is not whole; *p moves past the closing quote.
void quoteText(const char *text, std::string *out);
int unquoteText(const char **p, char *out, int size);

#endif
