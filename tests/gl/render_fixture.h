// Helpers shared by the render, texture and post-processing GL tests.
#pragma once
#include <array>
#include <cstdint>

#include "postfx/postfx.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/shell.h"
#include "veldtest.h"

// A context with the render-target stack ready and the progress bar quiet.
inline void renderTestContext(int width = 64, int height = 64) {
    glTestContext(width, height);
    initRenderTargets();
    targetTop = 0;
    loadingDone = 1;
}

// Fills target with one colour through a plain clear.
inline void fillTarget(RenderTarget* target, float r, float g, float b, float a) {
    pushRenderTarget(target);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    popRenderTarget();
}

// One RGBA pixel of the framebuffer bound now.
inline std::array<int, 4> readPixel(int x, int y) {
    uint8_t p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

inline std::array<int, 4> targetPixel(RenderTarget* target, int x, int y) {
    pushRenderTarget(target);
    std::array<int, 4> p = readPixel(x, y);
    popRenderTarget();
    return p;
}

// A quad in the plane z, centred on the view axis, in the current colour; counter-clockwise as
// seen from the camera. The default size fills the view of setOrtho().
inline void flatQuad(float z, float halfWidth = 1, float halfHeight = 1) {
    glBegin(GL_QUADS);
    glVertex3f(-halfWidth, -halfHeight, z);
    glVertex3f(halfWidth, -halfHeight, z);
    glVertex3f(halfWidth, halfHeight, z);
    glVertex3f(-halfWidth, halfHeight, z);
    glEnd();
}

inline GLint glInt(GLenum name) {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(name, v);
    return v[0];
}
