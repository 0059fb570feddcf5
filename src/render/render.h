// Render state and primitives: the display settings, the render-target stack and its viewport,
// the render-flag word, the fixed-function presets, projections, the camera, fog, the screen
// quad, the start-up progress bar and presenting frames; extension queries.
// GL state is never tracked: every frame and every pass starts from one of these presets.
#pragma once
#include <cstdint>

#include "core/core.h"

struct PlatformWindow;

// ---- display settings ----
// Written by the shell only: the setup dialog fills them, the window set-up adds the mode's size,
// the capability checks may turn anti-aliasing off. Everything below the shell only reads them.
struct DisplaySettings {
    int width;
    int height;
    int modeIndex;        // -1 before Run
    int fullscreen;
    int loop;
    int antiAlias;
    float aspect;          // 1.3333334, 1.6 or 1.7777778
    float letterboxScale;  // aspect / (16/9), rounded to float
};
extern DisplaySettings displaySettings;
// Sets the monitor's aspect and the letterbox scale that keeps the picture 16:9 on it.
void setDisplayAspect(float aspect);

// ---- render targets and their stack ----
struct RenderTarget {
    uint32_t fbo;          // 0: the window's framebuffer
    uint32_t depthBuffer;  // depth renderbuffer; 0 for the screen entry
    uint32_t texture;      // colour attachment 0; 0 for the screen entry
    int32_t width;
    int32_t height;
};

// Loads the framebuffer-object entry points and makes the screen entry (window size now).
void initRenderTargets();
void pushRenderTarget(RenderTarget* target);
void popRenderTarget();
// The letterboxed band of the window at the bottom of the stack, else the whole target.
void applyTargetViewport();

// ---- extensions of the current context ----
int hasExtension(const char* name);

// ---- GL entry points (the pointers of glapi.h) ----
// Each fetches its group from the current context; a pointer the program cannot do without is
// fatal. Multitexture (all five) and 3D textures: by the capability checks of the first context.
void loadMultitextureEntryPoints();
void loadTexture3DEntryPoints();
// Framebuffer objects: initRenderTargets loads them (render/local.h).
// Shader objects (glLinkProgramARB decides): before the first program is built.
void loadShaderEntryPoints();

// ---- render flags: one 32-bit word per draw call ----
typedef uint32_t RenderFlags;
enum : uint32_t {
    // texture sampling (applied by applyTextureFlags)
    RF_NEAREST = 0x1,               // nearest filtering instead of linear
    RF_CLAMP = 0x2,                 // clamp to edge instead of repeat
    RF_SPHERE_MAP = 0x4,            // sphere-map generation of S and T
    RF_EYE_LINEAR = 0x8,            // eye-linear generation of S and T
    RF_OBJECT_LINEAR = 0x10,        // object-linear S from x, T from z
    RF_NO_MIPMAP = 0x20,            // no mipmaps (also a texture's creation bit)
    RF_MIPMAP_LINEAR = 0x4000000,   // blend between mipmap levels
    RF_REFLECTION_MAP = 0x8000000,  // reflection-map generation of S, T and R
    // culling and depth
    RF_NO_CULL = 0x40,
    RF_CULL_FRONT = 0x80,
    RF_NO_DEPTH = 0x100,            // depth test and writes off
    RF_NO_DEPTH_WRITE = 0x200,
    // blending, tested in the order of applyRenderFlags; the first set bit wins
    RF_BLEND_ADD = 0x400,                 // ONE, ONE
    RF_BLEND_DARKEN = 0x800,              // ZERO, ONE_MINUS_SRC_COLOR
    RF_BLEND_MULTIPLY = 0x1000,           // ZERO, SRC_COLOR
    RF_BLEND_ALPHA = 0x2000,              // SRC_ALPHA, ONE_MINUS_SRC_ALPHA, alpha test > 0
    RF_BLEND_INV_ALPHA = 0x4000,          // ONE_MINUS_SRC_ALPHA, SRC_ALPHA
    RF_BLEND_SCREEN = 0x40000,            // ONE, ONE_MINUS_SRC_COLOR
    RF_BLEND_INVERT = 0x80000,            // ONE_MINUS_DST_COLOR, ZERO
    RF_BLEND_DIFFERENCE = 0x10000000,     // ONE_MINUS_DST_COLOR, ONE_MINUS_SRC_COLOR
    RF_BLEND_DST_ALPHA = 0x20000000,      // DST_ALPHA, ONE_MINUS_DST_ALPHA
    RF_BLEND_INV_DST_ALPHA = 0x40000000,  // ONE_MINUS_DST_ALPHA, DST_ALPHA
    // stencil marking: always pass, reference 1, decrement on depth pass
    RF_STENCIL_MARK = 0x200000,

    RF_SAMPLING_MASK = 0xC00003F,   // the bits applyTextureFlags reads
    RF_CREATION_MASK = 0x8000020,   // the bits a texture keeps from its creation flags
    RF_SCREEN_SPACE = 0x140,        // no culling, no depth: added by beginScreenSpace
};

// Sets culling, depth, alpha test, blending, shading and (when asked) stencil marking.
void applyRenderFlags(uint32_t flags);

// ---- camera ----
struct Camera {
    Vec3 eye;
    Vec3 target;
    Vec3 up;
    Vec3 offset;  // x and y shift the projected image in clip space; z is unused
    float near;
    float far;
    float fov;    // vertical, degrees
    float roll;   // degrees about the view axis
};

Camera defaultCamera(float distance);   // eye (0,0,-d) looking at the origin, fov 90
void applyCamera(const Camera* camera); // setPerspective, then gluLookAt

// ---- presets ----
// Passing &clearOnlyColor to the clearing routines clears without adding a colour; scenes
// also use it as black fog.
extern Color4 clearOnlyColor;

void resetRenderState(const Color4* colour);  // colour null: no clear
void resetPassState(const Color4* colour);    // colour null: no clear
void resetTextureUnits();                      // 2D and 3D texturing off on units 3..0, unit 0 active
void beginScreenSpace(uint32_t flags);         // flags | RF_SCREEN_SPACE, -1..1 ortho

// Saves attributes (not blend factors, alpha function or colour mask) and the texture,
// projection and model-view matrices. Always used as a pair around a drawing routine.
void pushState();
void popState();

void setLinearFog(const Color4* colour, float start, float end);

// One quad over -1..1 with texture coordinates 0..1 on units 0 and 1.
void drawScreenQuad();

// ---- presenting frames ----
// The window frames are shown in. Written by the shell's window code when the final window opens
// and closes; null before it, and in tools and tests, which draw into contexts of their own.
extern PlatformWindow* presentWindow;
void swapBuffers();  // a no-op while there is no presentWindow

// ---- start-up progress bar ----
enum { PROGRESS_STEPS = 23 };
// Set by the shell once loading is over; from then on drawProgressBar does nothing.
extern int loadingDone;
// Draws the bar at progressStep/23, swaps and counts; does nothing once loadingDone is set.
void drawProgressBar();

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

// Entry 0 is the window; the bound framebuffer is always targetStack[targetTop]->fbo.
enum { TARGET_STACK_SIZE = 256 };
extern RenderTarget* targetStack[TARGET_STACK_SIZE];
extern int targetTop;
extern RenderTarget* screenTarget;

// 1 when name is one of the blank-separated words of list (a prefix of a word is not).
int extensionListHas(const char* list, const char* name);
// Every GL entry point group at once through loader, with no check, for a context set up
// without the start-up's checks. Pointers the driver lacks stay null.
void loadAllEntryPoints(void* (*loader)(const char* name));

void clearScreen(const Color4* colour);  // clears the viewport, then adds colour onto black
void setOrtho();  // -1..1 in x and y over the current target's viewport
void setPerspective(float fov, float offsetX, float offsetY, float near, float far, float roll);

extern int progressStep;
