// The numbers the section's arithmetic rests on, shared by the viewer and
// its companions through polezo_section.
#ifndef POLEZO_CONSTANTS_H
#define POLEZO_CONSTANTS_H

const double kSampleRate = 44100.0;
const double kNyquistHz = kSampleRate / 2;

// The true pi, for the designs and the analysis.
const double kPi = 3.14159265358979323846;

// Slightly larger than 2*pi. Every angle in the viewer is formed with it,
// and the picture depends on exactly this value.
const double kTwoPi = 6.283185309564;

#endif
