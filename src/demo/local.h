// Shared by the demo files only: the loaded content, the show's timeline and the steps of a frame.
#pragma once
#include "demo/demo.h"

struct Texture;
struct Mesh;

// ---- content (loaded once, never released) ----
extern Texture* envTexture;
extern Texture* backgroundTexture;
extern Texture* spriteTexture;
extern Mesh* backgroundSphere;
extern RenderTarget* sceneTarget;
extern RenderTarget* blurTarget;

// ---- the show's timeline ----
// Where each section of the show starts, in patterns. The scene's signals and cameras, the point
// field and the frame's fade read their thresholds from here, so a section is retimed here alone.
// A section's ramp runs over its first pattern unless said otherwise.
enum {
    SECTION_BEAT_FLASH,     // boxes flash on every beat
    SECTION_QUARTER_CUTS,   // cuts every quarter pattern instead of every half
    SECTION_CALM_A,         // no beat flash until the shell stands
    SECTION_SHELL_MORPH,    // the field morphs into the ring-and-sphere shell
    SECTION_SHELL_TARGETS,  // the shell's shape is computed, until SECTION_SHELL_GONE
    SECTION_SHELL,          // the path camera; cloud A is no longer evaluated; beat flash back
    SECTION_NEEDLES,        // the ring shrinks and the boxes turn into needles
    SECTION_JUMP,           // the jumping camera, until cloud B
    SECTION_CLOUD_B,        // cloud B takes over; the field morphs back to it
    SECTION_SHELL_GONE,     // the shell is no longer computed
    SECTION_KICKS,          // two quarter-pattern kicks of cloud B's phase, a half pattern apart
    SECTION_CALM_B,         // cuts every pattern, no beat flash; cloud phase eased back over 4
    SECTION_STARS,          // star field fades in over two patterns; wider orbit; galaxy box sizes
    SECTION_GALAXY,         // the galaxy's shape; the field morphs into it over 4 patterns
    SECTION_AXIS,           // the axis camera in the last quarter of each pattern, until cloud C
    SECTION_AXIS_RAISED,    // the axis camera raised; the galaxy's boxes widen
    SECTION_CLOUD_C,        // cloud C is evaluated
    SECTION_RETURN,         // the field morphs back to the cloud (ramp from SECTION_CLOUD_C)
    SECTION_BEAT_END,       // cuts every pattern; the beat flash stops
    SECTION_FADE,           // the picture fades to black
    SECTION_COUNT
};
extern const float sectionStart[SECTION_COUNT];

// ---- steps of a frame ----
void renderScene(float t);
void drawPointField(float t, const SceneSignals* signals);
void fillNoiseTable(float table[1024]);  // entry i: the first of two draws minus the second
// The target shape a run from the start at fps frames per second holds at time t where no frame
// computes one.
void settleTargetShape(float t, int fps);
