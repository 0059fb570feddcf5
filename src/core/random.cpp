// The shared random generator and the scalar helpers. The float rounding points are part of
// the content: every cloud, star and noise table derives from these exact values.
#include "core/core.h"

#include <cmath>

uint32_t randomSeed = 0;

static float sineTable[2048];
static int sineTableFilled = 0;

int randomInt() {
    randomSeed = randomSeed * 69069u + 1u;
    return (int)(randomSeed >> 17);
}

float randomFloat() {
    randomSeed = randomSeed * 69069u + 1u;
    // 1/4292967296, not 2^-32: the top states give results slightly above 1.
    return (float)((double)randomSeed * 2.3293911438173694e-10);
}

float easeCos(float x) {
    if (x < 0) return 0.0f;
    if (x > 1) return 1.0f;
    return (float)(1.0 - (0.5 * cos((double)x * VELD_PI) + 0.5));
}

float sinTurns(float x) {
    if (!sineTableFilled) {
        for (int k = 0; k < 2048; k++) sineTable[k] = (float)sin(k * (1.0 / 2048) * VELD_PI * 2);
        sineTableFilled = 1;
    }
    float p = x * 2048.0f;
    // Out-of-range phases would overflow the int conversion; their sine is meaningless anyway.
    if (!(p > -2147483520.0f && p < 2147483520.0f)) return 0.0f;
    int i = (int)p;
    float f = p - (float)i;  // exact, i being p's integer part
    // The blend is made in double and rounded to float once, at the end.
    double blend = (1.0 - f) * sineTable[i & 2047] + (double)f * sineTable[(i + 1) & 2047];
    return (float)blend;
}

int nextPowerOfTwo(int n) {
    for (int i = 0; i < 16; i++) {
        int lo = 1 << i, hi = 1 << (i + 1);
        if (lo < n && n <= hi) return hi;
    }
    return 0;
}
