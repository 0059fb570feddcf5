// Music and timing: the soundtrack stream, the demo clock and the band energies.
// Demo time is a float in patterns: 16 beats, 64 rows.
#pragma once
#include <atomic>

extern float freezeTime;    // 0 = running, else the demo time at which the show is frozen
extern float bandEnergy[4]; // sums of spectrum bins 0-15, 16-63, 64-127, 128-511

// The show ends when this is non-zero. The soundtrack's end increments it from the audio thread;
// the shell increments it for Esc, a closed window and the end of a capture, and reads it.
extern std::atomic<int> quitRequested;

// The soundtrack's tempo in beats per minute: 16 beats make a pattern of demo time.
const float SOUNDTRACK_BPM = 118.0f;

// Starts reading and decoding the soundtrack on a worker thread; startMusic with the same path
// waits for it and reports what went wrong with the file, as it would have on its own.
void prepareMusic(const char* path);
void startMusic(const char* path, float bpm, int loop);
// The demo time now: the frozen time while frozen, else the music's position (as heard after the
// presentation delay). A plain read: it neither waits nor moves the sound.
float demoTime();
// While frozen: waits 100 ms, which paces the frozen show's frames, then puts the sound back at
// the frozen time, where it would otherwise drift. Does nothing while the show runs.
void holdFrozenSound();
// Live play: how long after the clock is read the frame is on screen (0 by default, as in capture
// mode); demoTime then gives the music heard at that moment.
void setPresentationDelay(double seconds);
// A frozen time moved by a nudge, kept inside the soundtrack once it plays. Never before the
// start, and never 0 itself, which would read as running: frozen at the start is the smallest
// positive time instead.
float nudgeFreezeTime(float freeze, float patterns);
void seekDemoTime(float patterns);
void seekMillis(int ms);
void stopMusic();
void setMusicPaused(int paused);  // holds the sound still (capture mode); nothing before startMusic
void analyseAudio();
int musicLengthMillis();  // 0 before startMusic

// A music position in milliseconds and the demo time in patterns at tempoBpm.
float millisToPatterns(int ms);
double patternsToMillis(float patterns);
// The music position of frame n of a capture at fps frames per second: n x 1000 / fps ms, rounded
// down. Whole numbers throughout, so no rounding error builds up over the show.
int frameMillis(int frame, int fps);

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

extern float tempoBpm;      // set by startMusic (SOUNDTRACK_BPM for the show)
extern int musicChannel;    // -1 until playback starts
void initSound(float bpm);

// The soundtrack's stream (null before startMusic) and its end and sync notification:
// data null means the end and increments quitRequested. Runs on the audio thread.
struct SoundStream;
extern SoundStream* musicStream;
int streamCallback(SoundStream* stream, void* data, int length, void* user);
// The band sums of one 512-entry spectrum; analyseAudio feeds it the soundtrack's.
void analyseSpectrum(const float* spectrum);
