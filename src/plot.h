// The picture: drawing primitives over immediate-mode GL, the z-plane view
// and the impulse-response trace. Main thread only, from the display callback.
#ifndef POLEZO_PLOT_H
#define POLEZO_PLOT_H

void line(float x1, float y1, float x2, float y2);
void zcircle(float cx, float cy, float s);
void zero(float cx, float cy, float s);
void zex(float cx, float cy, float s);
void fullBox(float g);
void outtext(float x, float y, const char *text);
void GLHAK_PSsetgray(float g);
void GLHAK_PSline(float x1, float y1, float x2, float y2);

void drawPolesNZeroes(void);
void doNDrawWaveAndSpectrum(void);
void Redraw(void);

#endif
