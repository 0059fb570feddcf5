// The soundtrack stream and the demo clock: demo time in patterns is the stream position.
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "audio/audio.h"
#include "core/core.h"
#include "platform/platform.h"

float tempoBpm = 0.0f;
float freezeTime = 0.0f;
int musicChannel = -1;
SoundStream* musicStream = nullptr;
std::atomic<int> quitRequested{0};

float millisToPatterns(int ms) { return (float)(ms / 60000.0 * tempoBpm * 0.0625); }

double patternsToMillis(float patterns) { return patterns * 16.0 / tempoBpm * 60000.0; }

int musicLengthMillis() { return musicStream ? soundStreamGetLengthMs(musicStream) : 0; }

void initSound(float bpm) {
    tempoBpm = bpm;
    if (soundGetVersion() < 3.74f) fatalError("FMOD: Wrong DLL version!");
    soundSetOutput(SOUND_OUTPUT_DEFAULT);
    soundSetDriver(0);
    if (!soundInit(44100, 32, SOUND_INIT_ACCURATEVULEVELS)) {
        int code = soundGetError();
        soundClose();
        fatalErrorf("FMOD init fails: %s", soundErrorText(code));
    }
    soundDspSetActive(soundDspGetFFTUnit(), 1);
}

void startMusic(const char* path, float bpm, int loop) {
    initSound(bpm);
    unsigned char* data = readWholeFile(path);
    int length = fileSize(path);
    unsigned mode = SOUND_LOADMEMORY | SOUND_MPEGACCURATE | (loop ? SOUND_LOOP_NORMAL : SOUND_NORMAL);
    musicStream = soundStreamOpen(data, mode, 0, length);
    // Undecodable data would otherwise play as a silent show that never ends.
    if (!musicStream && data)
        fatalErrorf("error decoding file: %s (%s)", path, soundErrorText(soundGetError()));
    // The stream holds its own decoded copy; the file's bytes are no longer needed.
    free(data);
    soundStreamSetEndCallback(musicStream, streamCallback, nullptr);
    soundStreamSetSyncCallback(musicStream, streamCallback, nullptr);
    if (musicChannel < 0) {
        musicChannel = soundStreamPlayEx(-1, musicStream, nullptr, 1);
        soundSetPaused(musicChannel, 0);
    }
    analyseAudio();
}

float demoTime() {
    if (freezeTime != 0.0f) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        seekDemoTime(freezeTime);
        return freezeTime;
    }
    return millisToPatterns(soundStreamGetTime(musicStream));
}

float nudgeFreezeTime(float freeze, float patterns) {
    float moved = freeze + patterns;
    int length = musicLengthMillis();
    if (length > 0 && moved > millisToPatterns(length)) moved = millisToPatterns(length);
    return moved > 0.0f ? moved : FLT_MIN;
}

void seekDemoTime(float patterns) {
    double ms = patternsToMillis(patterns);
    // Before the start (a Page Up in the first pattern) means the start; the range check
    // also keeps the conversion to int defined. Past the end, the stream clamps.
    if (!(ms > 0.0)) ms = 0.0;
    if (ms > INT_MAX) ms = INT_MAX;
    seekMillis((int)ms);
}

void seekMillis(int ms) {
    if (musicStream) soundStreamSetTime(musicStream, ms);
}

void setMusicPaused(int paused) {
    if (musicChannel >= 0) soundSetPaused(musicChannel, paused);
}

void stopMusic() {
    if (musicStream) soundStreamClose(musicStream);
    musicStream = nullptr;
    // A closed stream has no channel; a later startMusic plays again.
    musicChannel = -1;
    soundClose();
}

int streamCallback(SoundStream*, void* data, int, void*) {
    if (!data) quitRequested++;
    return 1;
}
