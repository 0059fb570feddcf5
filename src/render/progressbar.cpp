// The start-up progress bar: one step per loaded item, drawn and swapped at once.
#include "render/glapi.h"
#include "render/render.h"

int progressStep = 0;
int loadingDone = 0;

void drawProgressBar() {
    if (loadingDone) return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    applyTargetViewport();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Drawn with the count before this step: the first call shows an empty bar.
    float right = (float)progressStep / PROGRESS_STEPS * 2.0f - 1.0f;
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -0.05f);
    glVertex2f(right, -0.05f);
    glVertex2f(right, 0.05f);
    glVertex2f(-1.0f, 0.05f);
    glEnd();
    swapBuffers();
    progressStep += 1;
}
