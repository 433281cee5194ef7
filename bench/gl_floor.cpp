// The least a GLUT program can do before its first picture: open a window
// like Polezo's (double-buffered RGB with depth, 640 x 180), clear it once
// and swap. Its start-up time is the floor that GLUT and the GL library set
// for Polezo's, whatever Polezo itself does. It ends at "Exit" or the end of
// standard input, like Polezo, so the probe can drive both the same way.
#include <GL/freeglut.h>

#include <cstring>
#include <pthread.h>
#include <unistd.h>

static void *waitForExit(void *)
{
    char line[1024];
    int n = 0;
    for (;;) {
        char c;
        if (read(0, &c, 1) != 1)
            _exit(0);
        line[n++] = c;
        if (c == '\n' || n == (int)sizeof line - 1) {
            if (n >= 4 && memcmp(line, "Exit", 4) == 0)
                _exit(0);
            n = 0;
        }
    }
    return nullptr;
}

static void display(void)
{
    glClearColor(0.666f, 0.666f, 0.666f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void idle(void)
{
    usleep(10000);  // nothing to wait on here; this program only lives to be started
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 180);
    glutInitWindowPosition(730, 70);
    glutCreateWindow("GL floor");
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    pthread_t t;
    pthread_create(&t, nullptr, waitForExit, nullptr);
    glutMainLoop();
    return 0;
}
