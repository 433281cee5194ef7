#include "gl_recorder.h"

#include "gl_platform.h"

#include <cstdio>
#include <gtest/gtest.h>

std::vector<GlEvent> glEvents;

static void record(GlCall call, float a, float b, float c, float d, int i)
{
    GlEvent e = {call, {a, b, c, d}, i};
    glEvents.push_back(e);
}

extern "C" {
void glBegin(GLenum mode) { record(GL_CALL_BEGIN, 0, 0, 0, 0, (int)mode); }
void glEnd(void) { record(GL_CALL_END, 0, 0, 0, 0, 0); }
void glVertex2f(GLfloat x, GLfloat y) { record(GL_CALL_VERTEX, x, y, 0, 0, 0); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { record(GL_CALL_COLOR3, r, g, b, 0, 0); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { record(GL_CALL_COLOR4, r, g, b, a, 0); }
void glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) { record(GL_CALL_RECT, x1, y1, x2, y2, 0); }
void glRasterPos2f(GLfloat x, GLfloat y) { record(GL_CALL_RASTER_POS, x, y, 0, 0, 0); }
void glutBitmapCharacter(void *font, int c)
{
    record(GL_CALL_BITMAP_CHAR, font == GLUT_BITMAP_HELVETICA_18 ? 18 : 0, 0, 0, 0, c);
}
void *glutBitmapHelvetica18;
}

void clearGlEvents(void)
{
    glEvents.clear();
}

std::vector<Segment> recordedSegments(void)
{
    std::vector<Segment> segments;
    Rgb colour = {0, 0, 0};
    for (size_t k = 0; k < glEvents.size(); k++) {
        const GlEvent &e = glEvents[k];
        if (e.call == GL_CALL_COLOR3 || e.call == GL_CALL_COLOR4)
            colour = {e.v[0], e.v[1], e.v[2]};
        if (e.call != GL_CALL_BEGIN)
            continue;
        bool wellFormed = e.i == GL_LINES && k + 3 < glEvents.size() &&
                          glEvents[k + 1].call == GL_CALL_VERTEX &&
                          glEvents[k + 2].call == GL_CALL_VERTEX &&
                          glEvents[k + 3].call == GL_CALL_END;
        EXPECT_TRUE(wellFormed) << "event " << k << " is not one two-vertex GL_LINES primitive";
        if (!wellFormed)
            break;
        Segment s = {glEvents[k + 1].v[0], glEvents[k + 1].v[1],
                     glEvents[k + 2].v[0], glEvents[k + 2].v[1], colour};
        segments.push_back(s);
        k += 3;
    }
    return segments;
}

std::vector<std::string> recordedFills(void)
{
    std::vector<std::string> fills;
    for (const GlEvent &e : glEvents) {
        char text[128];
        if (e.call == GL_CALL_COLOR3)
            snprintf(text, sizeof text, "color3 %g %g %g", e.v[0], e.v[1], e.v[2]);
        else if (e.call == GL_CALL_RECT)
            snprintf(text, sizeof text, "rect %g %g %g %g", e.v[0], e.v[1], e.v[2], e.v[3]);
        else
            continue;
        fills.push_back(text);
    }
    return fills;
}
