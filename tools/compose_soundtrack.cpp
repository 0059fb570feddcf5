// Composes the soundtrack: synthesises every instrument from a fixed seed, mixes them along the
// show's timeline, brings the mix to the loudness target under a peak ceiling and hands a WAV to
// lame for a 192 kbit/s CBR MP3. Usage: compose_soundtrack OUT.mp3
//
// Time is counted in rows (sixteenth notes, 64 to a pattern) at the show's tempo, SOUNDTRACK_BPM
// beats per minute, and every event starts at the sample nearest its exact row time, so beat k
// lands at k * 60 / SOUNDTRACK_BPM s and the show's clock (patterns = ms * SOUNDTRACK_BPM / 960000)
// stays on the beat for the whole track.
#include <mpg123.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "audio/audio.h"

static const int rate = 44100;
static const double rowSeconds = 60.0 / SOUNDTRACK_BPM / 4.0;
static const int patternCount = 43;
static const long totalSamples = lround(patternCount * 64 * rowSeconds * rate);
static const float twoPi = 6.283185307179586f;

static long rowSample(double row) { return lround(row * rowSeconds * rate); }
static float midiHz(float m) { return 440.0f * std::pow(2.0f, (m - 69.0f) / 12.0f); }

// ---------------------------------------------------------------------------------------------
// [Oscillators and filters]

static uint32_t noiseState = 118043u;
static float noise() {
    noiseState = noiseState * 1664525u + 1013904223u;
    return (float)(int32_t)noiseState * (1.0f / 2147483648.0f);
}

// Band-limited saw: the polynomial step correction keeps high notes free of aliasing whistles.
static float blep(float t, float dt) {
    if (t < dt) { t /= dt; return t + t - t * t - 1.0f; }
    if (t > 1.0f - dt) { t = (t - 1.0f) / dt; return t * t + t + t + 1.0f; }
    return 0.0f;
}
static float saw(float& phase, float hz) {
    float dt = hz / rate;
    float v = 2.0f * phase - 1.0f - blep(phase, dt);
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    return v;
}

// Trapezoidal state-variable filter; g comes from svfG so modulated voices can refresh it sparsely.
struct Svf { float ic1 = 0, ic2 = 0; float low = 0, band = 0, high = 0; };
static float svfG(float hz) { return std::tan(3.14159265f * std::min(hz, 0.45f * rate) / rate); }
static void svf(Svf& s, float x, float g, float k) {
    float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
    float v3 = x - s.ic2;
    float v1 = a1 * s.ic1 + a2 * v3;
    float v2 = s.ic2 + a2 * s.ic1 + a3 * v3;
    s.ic1 = 2.0f * v1 - s.ic1;
    s.ic2 = 2.0f * v2 - s.ic2;
    s.low = v2; s.band = v1; s.high = x - k * v1 - v2;
}

// ---------------------------------------------------------------------------------------------
// [Tracks] Each instrument renders into its own stereo track; sends and ducking happen at the mix.

struct Track { std::vector<float> l, r; };
enum { tKick, tBass, tHats, tClap, tPad, tArp, tLead, tFx, trackCount };
static Track tracks[trackCount];

static void emit(int track, long i, float l, float r) {
    if (i < 0 || i >= totalSamples) return;
    tracks[track].l[i] += l;
    tracks[track].r[i] += r;
}
static void emitPan(int track, long i, float v, float pan) {
    emit(track, i, v * std::sqrt(0.5f * (1.0f - pan)), v * std::sqrt(0.5f * (1.0f + pan)));
}

// ---------------------------------------------------------------------------------------------
// [Instruments]

static void kick(long at, float vel) {
    long n = lround(0.42 * rate);
    float phase = 0;
    Svf click;
    float gClick = svfG(3000);
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        float hz = 44.0f + 110.0f * std::exp(-t * 30.0f) + 120.0f * std::exp(-t * 300.0f);
        phase += hz / rate;
        float env = std::exp(-t * 6.5f) * std::min(1.0f, (n - i) / 800.0f);
        float body = std::tanh(2.0f * std::sin(twoPi * phase) * env) * 0.97f;
        svf(click, noise(), gClick, 1.2f);
        float v = vel * (body + 0.35f * click.high * std::exp(-t * 350.0f));
        emit(tKick, at + i, v, v);
    }
}

// One bass note: a sine for weight and a low-passed saw whose envelope gives each note its pluck.
static void bassNote(long at, long len, float midi, float vel, float bright) {
    float hz = midiHz(midi);
    long n = len + lround(0.06 * rate);
    float ps = 0, pq = 0;
    Svf f;
    float g = 0;
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        if (i % 16 == 0) g = svfG(140.0f + bright * 1400.0f * std::exp(-t * 16.0f));
        svf(f, saw(ps, hz), g, 0.9f);
        pq += hz / rate;
        if (pq >= 1.0f) pq -= 1.0f;
        float env = std::min(1.0f, t / 0.003f) * (i < len ? 1.0f : std::exp(-(i - len) / (0.006f * rate)));
        float v = vel * env * (0.4f * std::sin(twoPi * pq) + 0.6f * f.low);
        emit(tBass, at + i, v, v);
    }
}

static void hat(long at, float vel, float decay, float pan) {
    long n = lround(decay * 6.0f * rate);
    Svf a, b;
    float ga = svfG(7500), gb = svfG(11000);
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        float x = noise();
        svf(a, x, ga, 1.0f);
        svf(b, x, gb, 1.4f);
        float v = vel * std::exp(-t / decay) * (0.7f * a.high + 0.5f * b.band);
        emitPan(tHats, at + i, v, pan);
    }
}

// Three quick bursts then a tail: the body sits at 1–5 kHz, where the picture listens for it.
static void clap(long at, float vel) {
    long n = lround(0.45 * rate);
    Svf a, b, c, d;
    float ga = svfG(1400), gb = svfG(3600);
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        float env = t < 0.03f ? std::exp(-std::fmod(t, 0.011f) * 260.0f) : 0.9f * std::exp(-(t - 0.03f) * 16.0f);
        float xl = noise(), xr = noise();
        svf(a, xl, ga, 1.1f); svf(b, xl, gb, 0.9f);
        svf(c, xr, ga, 1.1f); svf(d, xr, gb, 0.9f);
        emit(tClap, at + i, vel * env * (a.band + 1.2f * b.band), vel * env * (c.band + 1.2f * d.band));
    }
}

static void snare(long at, float vel) {
    long n = lround(0.25 * rate);
    Svf f;
    float g = svfG(1800);
    float phase = 0;
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        svf(f, noise(), g, 1.0f);
        phase += (180.0f + 60.0f * std::exp(-t * 40.0f)) / rate;
        float v = vel * (0.5f * std::sin(twoPi * phase) * std::exp(-t * 30.0f) + 0.8f * f.high * std::exp(-t * 20.0f));
        emit(tClap, at + i, v, v);
    }
}

static void crash(long at, float vel) {
    long n = lround(3.5 * rate);
    Svf a, b;
    float g = svfG(5200);
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        svf(a, noise(), g, 0.8f);
        svf(b, noise(), g, 0.8f);
        float env = vel * std::exp(-t * 1.3f) * std::min(1.0f, t / 0.002f) * std::min(1.0f, (n - i) / 4000.0f);
        emit(tFx, at + i, env * a.high, env * b.high);
    }
}

// Filtered noise whose band climbs through the spectrum into the next section.
static void riser(long at, long len, float vel) {
    Svf a, b;
    float g = 0;
    for (long i = 0; i < len; i++) {
        float x = (float)i / len;
        if (i % 32 == 0) g = svfG(250.0f * std::pow(40.0f, x));
        svf(a, noise(), g, 0.7f);
        svf(b, noise(), g, 0.7f);
        float env = vel * x * x;
        emit(tFx, at + i, env * a.band, env * b.band);
    }
}

// A pluck of the arpeggio: bright for a moment, then only its fundamental.
static void pluck(long at, float midi, float vel, float open, float pan) {
    float hz = midiHz(midi);
    long n = lround(0.4 * rate);
    float p1 = 0, p2 = 0.37f;
    Svf f;
    float g = 0;
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        if (i % 16 == 0) g = svfG(hz * (1.5f + open * 10.0f * std::exp(-t * 22.0f)) + 200.0f * open);
        float x = saw(p1, hz) + 0.6f * saw(p2, hz * 1.004f);
        svf(f, x, g, 1.1f);
        float v = vel * f.low * std::exp(-t * 8.0f) * std::min(1.0f, t / 0.002f) * std::min(1.0f, (n - i) / 400.0f);
        emitPan(tArp, at + i, v, pan);
    }
}

// Pad note: three detuned saws spread across the stereo field under a low-pass the arrangement opens.
static float sectionOpen(long sample);
static void padNote(long at, long len, float midi, float vel) {
    float hz = midiHz(midi);
    long attack = lround(0.35 * rate), release = lround(0.7 * rate);
    long n = len + release;
    float p[3] = {noise() * 0.5f + 0.5f, noise() * 0.5f + 0.5f, noise() * 0.5f + 0.5f};
    const float detune[3] = {0.9945f, 1.0f, 1.0057f};
    Svf fl, fr;
    float g = 0;
    for (long i = 0; i < n; i++) {
        if (i % 32 == 0) g = svfG(hz * 1.2f + 5200.0f * std::pow(sectionOpen(at + i), 2.0f));
        float a = saw(p[0], hz * detune[0]), b = saw(p[1], hz * detune[1]), c = saw(p[2], hz * detune[2]);
        svf(fl, a + 0.6f * b, g, 1.2f);
        svf(fr, c + 0.6f * b, g, 1.2f);
        float env = std::min(1.0f, (float)i / attack);
        if (i >= len) env *= std::exp(-(float)(i - len) / (0.18f * rate));
        emit(tPad, at + i, vel * env * fl.low, vel * env * fr.low);
    }
}

// Lead note: a detuned saw pair plus a square an octave down, with vibrato that arrives late.
static void leadNote(long at, long len, float midi, float vel) {
    long n = len + lround(0.25 * rate);
    float p[3] = {0.0f, 0.31f, 0.67f};
    float sq = 0;
    Svf fl, fr;
    float g = 0;
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        float vib = 0.22f * std::min(1.0f, std::max(0.0f, (t - 0.22f) * 3.0f)) * std::sin(twoPi * 5.5f * t);
        float hz = midiHz(midi + vib);
        if (i % 16 == 0) g = svfG(3200.0f + 4500.0f * std::exp(-t * 5.0f));
        float a = saw(p[0], hz * 0.9965f), b = saw(p[1], hz * 1.0035f);
        sq += 0.5f * hz / rate;
        if (sq >= 1.0f) sq -= 1.0f;
        float s = sq < 0.5f ? 0.5f : -0.5f;
        svf(fl, a + 0.4f * b + s, g, 1.0f);
        svf(fr, b + 0.4f * a + s, g, 1.0f);
        float env = std::min(1.0f, t / 0.006f) * (0.75f + 0.25f * std::exp(-t * 6.0f));
        if (i >= len) env *= std::exp(-(float)(i - len) / (0.05f * rate));
        emit(tLead, at + i, vel * env * fl.low, vel * env * fr.low);
    }
}

// The accents: a bright chord stab over a falling sub boom.
static void stab(long at, const float* notes, int count, float vel) {
    long n = lround(1.6 * rate);
    for (int k = 0; k < count; k++) {
        float hz = midiHz(notes[k]);
        float pa = 0, pb = 0.5f;
        Svf fl, fr;
        float g = 0;
        for (long i = 0; i < n; i++) {
            float t = (float)i / rate;
            if (i % 16 == 0) g = svfG(800.0f + 7000.0f * std::exp(-t * 5.0f));
            svf(fl, saw(pa, hz * 0.996f), g, 1.0f);
            svf(fr, saw(pb, hz * 1.004f), g, 1.0f);
            float env = vel * std::exp(-t * 3.0f) * std::min(1.0f, t / 0.002f) * std::min(1.0f, (n - i) / 2000.0f);
            emit(tFx, at + i, env * fl.low, env * fr.low);
        }
    }
    float phase = 0;
    for (long i = 0; i < n; i++) {
        float t = (float)i / rate;
        phase += (38.0f + 60.0f * std::exp(-t * 8.0f)) / rate;
        float v = vel * 1.6f * std::sin(twoPi * phase) * std::exp(-t * 2.5f) * std::min(1.0f, (n - i) / 2000.0f);
        emit(tKick, at + i, v, v);
    }
}

// ---------------------------------------------------------------------------------------------
// [Harmony and melodies] A minor throughout. Progressions hold one chord a bar, four bars a pattern.

struct Chord { int root; int tones[3]; };  // root as a bass note, tones as pitch classes
static const Chord am = {33, {9, 0, 4}}, fMaj = {41, {5, 9, 0}}, cMaj = {36, {0, 4, 7}},
                   gMaj = {43, {7, 11, 2}}, em = {40, {4, 7, 11}}, dm = {38, {2, 5, 9}};
static const Chord progressions[3][4] = {
    {am, fMaj, cMaj, gMaj},   // 0: the main loop
    {fMaj, gMaj, em, am},     // 1: the lift
    {dm, fMaj, gMaj, gMaj},   // 2: the build's climb
};

// Chord tones laid into one octave from lo, ascending.
static void voicing(const Chord& c, int lo, int out[3]) {
    for (int k = 0; k < 3; k++) out[k] = lo + ((c.tones[k] - lo) % 12 + 12) % 12;
    std::sort(out, out + 3);
}

// A stab of the chord from middle C up, doubled an octave below its root, with a crash over it.
static void chordStab(long at, const Chord& c, float vel) {
    int v[3];
    voicing(c, 60, v);
    float notes[4] = {(float)v[0], (float)v[1], (float)v[2], (float)(c.root + 24)};
    stab(at, notes, 4, vel);
    crash(at, 2.2f * vel);
}

struct Note { int row; int len; int midi; };
// Melodies 0 and 1 sit over progression 0, melody 2 over progression 1.
static const std::vector<Note> melodies[3] = {
    {{0, 3, 69}, {3, 3, 72}, {6, 2, 76}, {8, 3, 81}, {11, 3, 79}, {14, 2, 76},
     {16, 3, 77}, {19, 3, 76}, {22, 2, 72}, {24, 6, 69}, {30, 2, 72},
     {32, 3, 79}, {35, 3, 76}, {38, 2, 72}, {40, 3, 79}, {43, 3, 81}, {46, 2, 79},
     {48, 6, 74}, {54, 2, 71}, {56, 4, 74}, {60, 4, 76}},
    {{0, 8, 76}, {8, 4, 74}, {12, 4, 72},
     {16, 6, 72}, {22, 2, 69}, {24, 4, 72}, {28, 4, 77},
     {32, 8, 76}, {40, 4, 79}, {44, 4, 76},
     {48, 12, 74}, {60, 2, 71}, {62, 2, 72}},
    {{0, 6, 81}, {6, 2, 79}, {8, 4, 77}, {12, 2, 76}, {14, 2, 77},
     {16, 6, 79}, {22, 2, 74}, {24, 4, 71}, {28, 4, 74},
     {32, 6, 76}, {38, 2, 79}, {40, 4, 83}, {44, 2, 81}, {46, 2, 79},
     {48, 12, 81}, {60, 4, 76}},
};

// ---------------------------------------------------------------------------------------------
// [Arrangement] One row per pattern, following the show's timeline.

// fxGap drops the beat for the last bar; fxLongRiser runs the riser over the whole pattern;
// fxStabs adds off-beat chord plucks.
enum { fxCrash = 1, fxRiser = 2, fxRoll = 4, fxAccents = 8, fxDouble = 16, fxBuildSnare = 32, fxGap = 64, fxLongRiser = 128, fxTurn = 256,
       fxStabs = 512 };
struct Section {
    int prog;
    int kick;     // 0 none, 1 four to the floor, 2 first beat of each bar
    int bass;     // 0 none, 1 off-beat eighths, 2 rolling sixteenths, 3 held roots
    int hats;     // 0 none, 1 off-beats, 2 sixteenths, 3 sixteenths with open off-beats
    int clap;     // 0 none, 1 beats two and four
    float pad;    // pad level
    float open;   // brightness of pad and arpeggio at the start of the pattern, 0..1
    int arp;      // 0 none, 1 eighths, 2 sixteenths
    int lead;     // melody, or -1
    float leadLevel;
    int fx;
};
static const Section song[patternCount] = {
    // prog kick bass hats clap pad open arp lead level fx
    {0, 0, 0, 0, 0, 1.0f, 0.05f, 1, -1, 0, 0},                           // 0 the first cloud grows
    {0, 0, 0, 1, 0, 1.0f, 0.25f, 2, -1, 0, fxRiser | fxRoll},
    {0, 1, 1, 1, 1, 0.9f, 0.45f, 2, -1, 0, fxCrash},                     // 2 the beat in full
    {0, 1, 1, 2, 1, 0.9f, 0.5f, 2, -1, 0, 0},
    {0, 1, 1, 2, 1, 0.8f, 0.55f, 1, 0, 1, fxCrash},
    {0, 1, 1, 2, 1, 0.8f, 0.55f, 1, 0, 1, 0},
    {0, 1, 2, 2, 1, 0.8f, 0.6f, 2, 1, 1, fxCrash},
    {0, 1, 2, 3, 1, 0.8f, 0.65f, 2, 1, 1, fxRoll},
    {1, 0, 0, 0, 0, 1.0f, 0.3f, 1, 2, 0.6f, fxCrash},                    // 8 break
    {1, 0, 0, 1, 0, 1.0f, 0.45f, 2, 2, 0.6f, fxRiser | fxRoll},
    {0, 1, 1, 1, 1, 0.9f, 0.25f, 2, -1, 0, fxCrash},                     // 10 build over the shell
    {0, 1, 1, 2, 1, 0.9f, 0.35f, 2, -1, 0, 0},
    {0, 1, 2, 2, 1, 0.8f, 0.45f, 2, 0, 0.9f, fxCrash},
    {0, 1, 2, 2, 1, 0.8f, 0.55f, 2, 0, 0.9f, 0},
    {2, 1, 2, 2, 1, 0.9f, 0.6f, 2, -1, 0, fxBuildSnare},
    {2, 1, 2, 3, 1, 0.9f, 0.8f, 2, -1, 0, fxBuildSnare | fxLongRiser | fxRoll | fxGap},
    {1, 2, 3, 0, 0, 1.0f, 1.0f, 2, -1, 0, fxCrash | fxTurn | fxRiser | fxRoll},   // 16 the turn
    {1, 1, 2, 3, 1, 0.8f, 0.7f, 2, 2, 1, fxCrash | fxDouble | fxStabs},            // 17 energetic
    {1, 1, 2, 3, 1, 0.8f, 0.75f, 2, 2, 1, fxDouble | fxStabs | fxRoll},
    {0, 1, 1, 2, 1, 0.8f, 0.6f, 1, 0, 1, fxCrash},                       // 19 main groove
    {0, 1, 1, 2, 1, 0.8f, 0.6f, 1, 0, 1, 0},
    {0, 1, 2, 2, 1, 0.8f, 0.65f, 2, 1, 1, fxCrash},
    {0, 1, 2, 3, 1, 0.8f, 0.65f, 2, 1, 1, 0},
    {0, 1, 2, 3, 1, 0.8f, 0.7f, 2, 0, 1, fxRoll},
    {0, 1, 1, 2, 1, 0.9f, 0.7f, 2, -1, 0, fxAccents},                    // 24 the two accents
    {1, 0, 0, 0, 0, 1.0f, 0.3f, 1, 2, 0.55f, fxCrash},                   // 25 breakdown
    {1, 0, 0, 1, 0, 1.0f, 0.45f, 2, 2, 0.7f, fxRiser | fxRoll},
    {0, 1, 1, 2, 1, 0.8f, 0.6f, 2, 0, 1, fxCrash},                       // 27 over the galaxy
    {0, 1, 1, 2, 1, 0.8f, 0.6f, 2, 0, 1, 0},
    {0, 1, 2, 2, 1, 0.8f, 0.65f, 2, 1, 1, fxCrash},
    {0, 1, 2, 3, 1, 0.8f, 0.65f, 2, 1, 1, fxRoll},
    {1, 1, 2, 3, 1, 0.8f, 0.7f, 2, 2, 1, fxCrash},
    {1, 1, 2, 3, 1, 0.8f, 0.7f, 2, 2, 1, fxRoll},
    {0, 1, 1, 2, 1, 0.9f, 0.5f, 1, 1, 0.9f, fxCrash},
    {0, 1, 1, 2, 1, 0.9f, 0.6f, 2, 1, 0.9f, fxRiser | fxRoll | fxGap},
    {1, 1, 2, 3, 1, 0.8f, 0.8f, 2, 2, 1, fxCrash | fxDouble | fxStabs},           // 35 the peak
    {1, 1, 2, 3, 1, 0.8f, 0.8f, 2, 2, 1, fxDouble | fxStabs},
    {0, 1, 2, 3, 1, 0.8f, 0.8f, 2, 0, 1, fxCrash | fxDouble | fxStabs},
    {0, 1, 2, 3, 1, 0.8f, 0.8f, 2, 1, 1, fxDouble | fxStabs},
    {0, 1, 2, 3, 1, 0.8f, 0.8f, 2, 0, 1, fxDouble | fxStabs | fxRoll},
    {0, 0, 0, 0, 0, 1.0f, 0.4f, 1, 1, 0.6f, fxCrash},                    // 40 outro
    {0, 0, 0, 0, 0, 1.0f, 0.2f, 1, -1, 0, 0},
    {0, 0, 0, 0, 0, 0.0f, 0.0f, 0, -1, 0, 0},                            // 42 tail
};

static float sectionOpen(long sample) {
    double pos = sample / (64.0 * rowSeconds * rate);
    int p = std::min((int)pos, patternCount - 1);
    int q = std::min(p + 1, patternCount - 1);
    float f = (float)(pos - p);
    return song[p].open + (song[q].open - song[p].open) * f;
}

// Whether a kick sounds at row r (0..63) of pattern p; the sidechain follows the same rule.
static bool kickAt(int p, int r) {
    const Section& s = song[p];
    if ((s.fx & fxGap) && r >= 48) return false;
    return (s.kick == 1 && r % 4 == 0) || (s.kick == 2 && r % 16 == 0);
}

static void composePattern(int p) {
    const Section& s = song[p];
    int base = p * 64;
    for (int bar = 0; bar < 4; bar++) {
        const Chord& c = progressions[s.prog][bar];
        int row0 = base + bar * 16;
        // Pad: the chord with its root doubled above it, held the whole bar.
        if (s.pad > 0) {
            int v[3];
            voicing(c, 57, v);
            long at = rowSample(row0), len = rowSample(row0 + 16) - at;
            for (int k = 0; k < 3; k++) padNote(at, len, (float)v[k], 0.06f * s.pad);
            padNote(at, len, (float)(c.root + 36), 0.04f * s.pad);
        }
        // Arpeggio over two octaves of the chord.
        if (s.arp) {
            int v[3];
            voicing(c, 60, v);
            const int order[8] = {0, 1, 2, 3, 4, 2, 3, 1};
            int step = s.arp == 2 ? 1 : 2;
            for (int r = 0; r < 16; r += step) {
                int k = order[(r / step) % 8];
                int midi = k < 3 ? v[k] : v[k - 3] + 12;
                float vel = 0.11f * (r % 4 == 0 ? 1.0f : 0.75f);
                pluck(rowSample(row0 + r), (float)midi, vel, sectionOpen(rowSample(row0 + r)), (r % 8 < 4) ? -0.4f : 0.4f);
            }
        }
        // Bass.
        bool gap = (s.fx & fxGap) && bar == 3;
        int bass = gap ? 0 : s.bass;
        if (bass == 1) {
            for (int r = 2; r < 16; r += 4) bassNote(rowSample(row0 + r), rowSample(row0 + r + 1.5) - rowSample(row0 + r), (float)c.root, 0.5f, 0.6f);
        } else if (bass == 2) {
            for (int r = 0; r < 16; r++) {
                if (r % 4 == 0) continue;
                int midi = c.root + (r == 15 ? 12 : 0);  // the octave leads into the next bar
                bassNote(rowSample(row0 + r), rowSample(row0 + r + 0.55) - rowSample(row0 + r), (float)midi, 0.45f, r % 4 == 2 ? 0.9f : 0.5f);
            }
        } else if (bass == 3) {
            bassNote(rowSample(row0), rowSample(row0 + 14) - rowSample(row0), (float)c.root, 0.45f, 0.3f);
        }
        // Drums.
        for (int r = 0; r < 16; r++) {
            long at = rowSample(row0 + r);
            if (kickAt(p, bar * 16 + r)) kick(at, 0.9f);
            if (gap) continue;
            float human = 1.0f + 0.12f * noise();  // keeps the hats from sounding like a loop
            if (s.hats == 1 && r % 4 == 2) hat(at, 0.16f * human, 0.045f, 0.2f);
            if (s.hats >= 2) {
                if (r % 4 == 2 && s.hats == 3) hat(at, 0.15f * human, 0.16f, 0.1f);
                else hat(at, (r % 4 == 2 ? 0.17f : 0.08f + 0.03f * (r % 2)) * human, 0.035f, r % 2 ? -0.3f : 0.25f);
            }
            if (s.clap && r % 8 == 4) clap(at, 0.42f);
        }
        if ((s.fx & fxStabs) && !gap) {
            int v[3];
            voicing(c, 64, v);
            for (int r = 2; r < 16; r += 4)
                for (int k = 0; k < 3; k++) pluck(rowSample(row0 + r), (float)v[k], 0.06f, 0.9f, 0.3f * (k - 1));
        }
        if (s.clap && !gap && (p % 2 == 1) && bar == 3) clap(rowSample(row0 + 15), 0.22f);  // a ghost into the next pair
    }
    // Lead.
    if (s.lead >= 0) {
        for (const Note& n : melodies[s.lead]) {
            long at = rowSample(base + n.row), len = rowSample(base + n.row + n.len) - at - 300;
            leadNote(at, len, (float)n.midi, 0.1f * s.leadLevel);
            if (s.fx & fxDouble) leadNote(at, len, (float)(n.midi + 12), 0.035f * s.leadLevel);
        }
    }
    // Effects.
    if (s.fx & fxCrash) crash(rowSample(base), 0.3f);
    if (s.fx & fxRiser) riser(rowSample(base + 32), rowSample(base + 64) - rowSample(base + 32), 0.25f);
    if (s.fx & fxLongRiser) riser(rowSample(base), rowSample(base + 64) - rowSample(base), 0.3f);
    if (s.fx & fxBuildSnare) {
        for (int r = 0; r < 64; r += 2) snare(rowSample(base + r), 0.12f + 0.1f * r / 64.0f);
    }
    if (s.fx & fxRoll) {
        for (int r = 48; r < 64; r++) {
            float x = (r - 48) / 16.0f;
            if (r < 56 && r % 2) continue;
            snare(rowSample(base + r), 0.1f + 0.25f * x * x);
        }
    }
    if (s.fx & fxAccents) {
        chordStab(rowSample(base), am, 0.16f);
        chordStab(rowSample(base + 32), am, 0.12f);
    }
    if (s.fx & fxTurn) chordStab(rowSample(base), progressions[s.prog][0], 0.14f);
}

// ---------------------------------------------------------------------------------------------
// [Mix] Sidechain ducking from the kicks, a ping-pong echo and a small reverb.

static std::vector<float> duckEnvelope() {
    std::vector<float> g(totalSamples, 1.0f);
    long release = lround(0.2 * rate);
    for (int p = 0; p < patternCount; p++) {
        for (int r = 0; r < 64; r += 4) {
            if (!kickAt(p, r)) continue;
            long at = rowSample(p * 64 + r);
            for (long i = 0; i < release && at + i < totalSamples; i++) {
                float x = 1.0f - (float)i / release;
                g[at + i] = std::min(g[at + i], 1.0f - 0.7f * x * x);
            }
        }
    }
    return g;
}

static void pingPong(const std::vector<float>& in, std::vector<float>& l, std::vector<float>& r) {
    long d = rowSample(3);
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    float lpL = 0, lpR = 0;
    for (long i = 0; i < totalSamples; i++) {
        long k = i % d;
        float outL = bl[k], outR = br[k];
        lpL += 0.35f * (outR - lpL);
        lpR += 0.35f * (outL - lpR);
        bl[k] = in[i] + 0.42f * lpL;
        br[k] = 0.42f * lpR;
        l[i] += outL;
        r[i] += outR;
    }
}

struct Comb { std::vector<float> buf; long pos = 0; float store = 0; };
struct Allpass { std::vector<float> buf; long pos = 0; };
static void reverb(const std::vector<float>& in, std::vector<float>& l, std::vector<float>& r) {
    const int combLen[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}, apLen[4] = {556, 441, 341, 225};
    for (int ch = 0; ch < 2; ch++) {
        Comb combs[8];
        Allpass aps[4];
        for (int k = 0; k < 8; k++) combs[k].buf.assign(combLen[k] + ch * 23, 0.0f);
        for (int k = 0; k < 4; k++) aps[k].buf.assign(apLen[k] + ch * 23, 0.0f);
        std::vector<float>& out = ch ? r : l;
        for (long i = 0; i < totalSamples; i++) {
            float x = in[i], y = 0;
            for (Comb& c : combs) {
                float o = c.buf[c.pos];
                c.store = o * 0.7f + c.store * 0.3f;
                c.buf[c.pos] = x + c.store * 0.86f;
                if (++c.pos == (long)c.buf.size()) c.pos = 0;
                y += o;
            }
            for (Allpass& a : aps) {
                float b = a.buf[a.pos];
                a.buf[a.pos] = y + b * 0.5f;
                y = b - y;
                if (++a.pos == (long)a.buf.size()) a.pos = 0;
            }
            out[i] += 0.125f * y;
        }
    }
}

// Master fade: the outro sinks away over patterns 41 to 42.
static float masterFade(long i) {
    double t = i / (64.0 * rowSeconds * rate);
    if (t < 41.0) return 1.0f;
    if (t >= 42.0) return 0.0f;
    double x = t - 41.0;
    return (float)(std::pow(10.0, -3.0 * x) * (1.0 - x));  // -60 dB and down to nothing by 42
}

static void mix(std::vector<float>& L, std::vector<float>& R) {
    static const float gain[trackCount] = {0.56f, 1.2f, 2.8f, 2.1f, 1.45f, 3.0f, 1.7f, 1.8f};
    static const float verbSend[trackCount] = {0.0f, 0.0f, 0.05f, 0.25f, 0.3f, 0.2f, 0.3f, 0.2f};
    static const float echoSend[trackCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.35f, 0.0f};
    static const bool ducked[trackCount] = {false, true, false, false, true, true, false, false};
    std::vector<float> duck = duckEnvelope();
    std::vector<float> verbIn(totalSamples, 0.0f), echoIn(totalSamples, 0.0f);
    L.assign(totalSamples, 0.0f);
    R.assign(totalSamples, 0.0f);
    for (int k = 0; k < trackCount; k++) {
        const Track& t = tracks[k];
        for (long i = 0; i < totalSamples; i++) {
            float g = gain[k] * (ducked[k] ? duck[i] : 1.0f);
            float l = t.l[i] * g, r = t.r[i] * g;
            L[i] += l;
            R[i] += r;
            verbIn[i] += verbSend[k] * (l + r);
            echoIn[i] += echoSend[k] * (l + r);
        }
    }
    std::vector<float> el(totalSamples, 0.0f), er(totalSamples, 0.0f);
    pingPong(echoIn, el, er);
    for (long i = 0; i < totalSamples; i++) verbIn[i] += 0.3f * (el[i] + er[i]);
    reverb(verbIn, el, er);
    for (long i = 0; i < totalSamples; i++) {
        float f = masterFade(i);
        L[i] = (L[i] + el[i]) * f;
        R[i] = (R[i] + er[i]) * f;
    }
}

// ---------------------------------------------------------------------------------------------
// [Mastering] Integrated loudness after the usual K-weighting and gating, and a look-ahead limiter.

struct Biquad { double b0, b1, b2, a1, a2; };
static void kWeighting(Biquad& shelf, Biquad& hp) {
    double A = std::pow(10.0, 3.999843853973347 / 40.0), w = 2 * M_PI * 1681.974450955533 / rate;
    double al = std::sin(w) / (2 * 0.7071752369554196), cs = std::cos(w), sA = std::sqrt(A);
    double a0 = (A + 1) - (A - 1) * cs + 2 * sA * al;
    shelf = {A * ((A + 1) + (A - 1) * cs + 2 * sA * al) / a0, -2 * A * ((A - 1) + (A + 1) * cs) / a0,
             A * ((A + 1) + (A - 1) * cs - 2 * sA * al) / a0, 2 * ((A - 1) - (A + 1) * cs) / a0,
             ((A + 1) - (A - 1) * cs - 2 * sA * al) / a0};
    w = 2 * M_PI * 38.13547087602444 / rate;
    al = std::sin(w) / (2 * 0.5003270373238773);
    cs = std::cos(w);
    a0 = 1 + al;
    hp = {(1 + cs) / 2 / a0, -(1 + cs) / a0, (1 + cs) / 2 / a0, -2 * cs / a0, (1 - al) / a0};
}

static double loudness(const std::vector<float>& L, const std::vector<float>& R) {
    Biquad shelf, hp;
    kWeighting(shelf, hp);
    long block = lround(0.1 * rate), nb = totalSamples / block;
    std::vector<double> power(nb, 0.0);
    for (int ch = 0; ch < 2; ch++) {
        const std::vector<float>& x = ch ? R : L;
        double s1 = 0, s2 = 0, h1 = 0, h2 = 0;  // direct form II transposed states
        for (long i = 0; i < nb * block; i++) {
            double v = x[i];
            double y = shelf.b0 * v + s1;
            s1 = shelf.b1 * v - shelf.a1 * y + s2;
            s2 = shelf.b2 * v - shelf.a2 * y;
            double z = hp.b0 * y + h1;
            h1 = hp.b1 * y - hp.a1 * z + h2;
            h2 = hp.b2 * y - hp.a2 * z;
            power[i / block] += z * z;
        }
    }
    std::vector<double> blocks;  // 400 ms windows every 100 ms
    for (long b = 0; b + 4 <= nb; b++) blocks.push_back((power[b] + power[b + 1] + power[b + 2] + power[b + 3]) / (4.0 * block));
    auto lufs = [](double z) { return -0.691 + 10.0 * std::log10(std::max(z, 1e-20)); };
    double sum = 0;
    int n = 0;
    for (double z : blocks) if (lufs(z) > -70.0) { sum += z; n++; }
    double gate = lufs(sum / std::max(n, 1)) - 10.0;
    sum = 0;
    n = 0;
    for (double z : blocks) if (lufs(z) > -70.0 && lufs(z) > gate) { sum += z; n++; }
    return lufs(sum / std::max(n, 1));
}

// Gain never exceeds what the loudest sample in a window around it allows; the window minimum is
// smoothed by a moving average of the same width, so gain changes take about 2 ms and no peak escapes.
static void limit(std::vector<float>& L, std::vector<float>& R, float ceiling) {
    const long w = 96;
    std::vector<float> need(totalSamples);
    for (long i = 0; i < totalSamples; i++) {
        float a = std::max(std::fabs(L[i]), std::fabs(R[i]));
        need[i] = a > ceiling ? ceiling / a : 1.0f;
    }
    std::vector<float> m(totalSamples);
    std::deque<long> q;
    for (long i = 0; i < totalSamples + w; i++) {
        if (i < totalSamples) {
            while (!q.empty() && need[q.back()] >= need[i]) q.pop_back();
            q.push_back(i);
        }
        while (q.front() < i - 2 * w) q.pop_front();
        if (i - w >= 0) m[i - w] = need[q.front()];
    }
    float env = 1.0f, rel = 1.0f - std::exp(-1.0f / (0.08f * rate));
    for (long i = 0; i < totalSamples; i++) {
        env = std::min(m[i], env + (1.0f - env) * rel);
        m[i] = env;
    }
    // Prefix sums, with unity gain beyond both ends.
    std::vector<double> sum(totalSamples + 2 * w + 2, 0.0);
    for (long k = 0; k < totalSamples + 2 * w + 1; k++) {
        long j = k - w;
        sum[k + 1] = sum[k] + (j >= 0 && j < totalSamples ? m[j] : 1.0);
    }
    std::vector<float> g(totalSamples);
    for (long i = 0; i < totalSamples; i++) g[i] = (float)((sum[i + 2 * w + 1] - sum[i]) / (2 * w + 1));
    for (long i = 0; i < totalSamples; i++) { L[i] *= g[i]; R[i] *= g[i]; }
}

static std::vector<float> gained(const std::vector<float>& x, float g) {
    std::vector<float> y(x);
    for (float& v : y) v *= g;
    return y;
}

// ---------------------------------------------------------------------------------------------
// [Output]

static void writeWav(const std::string& path, const std::vector<float>& L, const std::vector<float>& R) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) { std::perror(path.c_str()); std::exit(1); }
    uint32_t dataBytes = (uint32_t)(totalSamples * 4);
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f); u32(36 + dataBytes); std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16); u16(1); u16(2); u32(rate); u32(rate * 4); u16(4); u16(16);
    std::fwrite("data", 1, 4, f); u32(dataBytes);
    std::vector<int16_t> out(2 * 65536);
    for (long i = 0; i < totalSamples; i += 65536) {
        long n = std::min(65536L, totalSamples - i);
        for (long k = 0; k < n; k++) {
            for (int ch = 0; ch < 2; ch++) {
                float dither = (noise() + noise()) * 0.5f;  // triangular, within one LSB either way
                float v = (ch ? R : L)[i + k] * 32767.0f + dither;
                out[2 * k + ch] = (int16_t)std::lrint(std::max(-32768.0f, std::min(32767.0f, v)));
            }
        }
        std::fwrite(out.data(), 4, n, f);
    }
    if (std::fclose(f) != 0) { std::perror(path.c_str()); std::exit(1); }
}

static int runLame(const std::string& wav, const std::string& mp3) {
    pid_t pid = fork();
    if (pid == 0) {
        execlp("lame", "lame", "--quiet", "-b", "192", "--cbr", "-q", "2", "-m", "j", wav.c_str(), mp3.c_str(), (char*)nullptr);
        std::perror("lame");
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Largest sample magnitude of the MP3 as a gapless decoder hands it out.
static float decodedPeak(const std::string& path) {
    mpg123_init();
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    float peak = 0;
    if (!mh) return 1.0f;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, rate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        std::vector<float> buf(65536);
        size_t bytes = 0;
        int rc;
        do {
            rc = mpg123_read(mh, buf.data(), buf.size() * sizeof(float), &bytes);
            for (size_t i = 0; i < bytes / sizeof(float); i++) peak = std::max(peak, std::fabs(buf[i]));
        } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
        mpg123_close(mh);
    } else {
        peak = 1.0f;
    }
    mpg123_delete(mh);
    return peak;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compose_soundtrack OUT.mp3\n");
        return 2;
    }
    for (Track& t : tracks) { t.l.assign(totalSamples, 0.0f); t.r.assign(totalSamples, 0.0f); }
    for (int p = 0; p < patternCount; p++) composePattern(p);
    std::vector<float> L, R;
    mix(L, R);
    // The fade-in of the first pattern: the pad and arpeggio swell out of silence.
    for (long i = 0; i < rowSample(64); i++) {
        float x = (float)i / rowSample(64);
        L[i] *= x * (2.0f - x);
        R[i] *= x * (2.0f - x);
    }

    // Loudness target under a peak ceiling. The encoder overshoots the ceiling here and there, so
    // the decoded MP3 is checked and the ceiling lowered by whatever got through.
    const double target = -13.85;  // the encoder's low-pass takes about 0.15 LU off
    const float allowedDb = -1.2f;
    float ceilingDb = -2.4f;
    float g = (float)std::pow(10.0, (target - loudness(L, R)) / 20.0);
    std::string mp3 = argv[1], wav = mp3 + ".wav";
    for (int attempt = 0; attempt < 5; attempt++) {
        std::vector<float> outL, outR;
        for (int pass = 0; pass < 4; pass++) {
            outL = gained(L, g);
            outR = gained(R, g);
            limit(outL, outR, std::pow(10.0f, ceilingDb / 20.0f));
            double lu = loudness(outL, outR);
            std::fprintf(stderr, "ceiling %.2f dBFS, gain %.2f dB: %.2f LUFS\n", ceilingDb, 20 * std::log10(g), lu);
            if (std::fabs(lu - target) < 0.05) break;
            g *= (float)std::pow(10.0, (target - lu) / 20.0);
        }
        writeWav(wav, outL, outR);
        int rc = runLame(wav, mp3);
        std::remove(wav.c_str());
        if (rc != 0) {
            std::fprintf(stderr, "lame failed (%d)\n", rc);
            return 1;
        }
        float peakDb = 20.0f * std::log10(decodedPeak(mp3));
        std::fprintf(stderr, "decoded peak %.2f dBFS\n", peakDb);
        if (peakDb <= allowedDb) return 0;
        ceilingDb -= peakDb - allowedDb + 0.1f;
    }
    std::fprintf(stderr, "the peak stays above %.1f dBFS\n", allowedDb);
    return 1;
}
