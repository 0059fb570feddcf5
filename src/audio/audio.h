// Music and timing: the soundtrack stream, the demo clock and the band energies.
// Demo time is a float in patterns: 16 beats, 64 rows.
#pragma once
#include <cstdio>

extern float tempoBpm;      // set by startMusic (118 for this production)
extern float freezeTime;    // 0 = running, else the demo time at which the show is frozen
extern int musicChannel;    // -1 until playback starts
extern float bandEnergy[4]; // sums of spectrum bins 0-15, 16-63, 64-127, 128-511

void startMusic(const char* path, float bpm, int loop);
void initSound(float bpm);
float demoTime();
void seekDemoTime(float patterns);
void seekMillis(int ms);
void stopMusic();
void analyseAudio();

// The soundtrack's stream (null before startMusic) and its end and sync notification:
// data null means the end and increments quitRequested. Runs on the audio thread.
struct SoundStream;
extern SoundStream* musicStream;
int streamCallback(SoundStream* stream, void* data, int length, void* user);
// The band sums of one 512-entry spectrum; analyseAudio feeds it the soundtrack's.
void analyseSpectrum(const float* spectrum);

// Data files. A file that cannot be opened (or read whole) is a fatal error naming it.
unsigned char* readWholeFile(const char* path);
int fileSize(const char* path);
FILE* openFileForReading(const char* path);
