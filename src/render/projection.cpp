// Orthographic and perspective projections and the camera, all against the current
// render target's viewport.
#include "render/glapi.h"
#include "render/render.h"

void setOrtho() {
    applyTargetViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setPerspective(float fov, float offsetX, float offsetY, float near, float far, float roll) {
    applyTargetViewport();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The offset is applied in clip space: it slides the picture without changing perspective.
    glTranslatef(offsetX, offsetY, 0.0f);
    // The letterboxed viewport always shows 16:9, whatever the monitor's aspect.
    gluPerspective(fov, displaySettings.aspect / displaySettings.letterboxScale, near, far);
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Scenes fill cameras as sixteen packed floats.
static_assert(sizeof(Camera) == 16 * sizeof(float), "Camera layout");

Camera defaultCamera(float distance) {
    Camera c;
    c.eye = {0.0f, 0.0f, -distance};
    c.target = {0.0f, 0.0f, 0.0f};
    c.up = {0.0f, 1.0f, 0.0f};
    c.offset = {0.0f, 0.0f, 0.0f};
    c.near = 0.1f;
    c.far = 1000.0f;
    c.fov = 90.0f;
    c.roll = 0.0f;
    return c;
}

void applyCamera(const Camera* camera) {
    setPerspective(camera->fov, camera->offset.x, camera->offset.y, camera->near, camera->far,
                   camera->roll);
    gluLookAt(camera->eye.x, camera->eye.y, camera->eye.z, camera->target.x, camera->target.y,
              camera->target.z, camera->up.x, camera->up.y, camera->up.z);
}
