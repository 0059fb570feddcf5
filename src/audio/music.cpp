// The soundtrack stream and the demo clock: demo time in patterns is the stream position. The
// soundtrack is read and decoded on a worker thread while the content loads, so that the music
// starts right after the pause however long it is.
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <future>
#include <string>
#include <system_error>
#include <thread>

#include "audio/audio.h"
#include "core/core.h"
#include "platform/sound.h"

float tempoBpm = 0.0f;
float freezeTime = 0.0f;
int musicChannel = -1;
SoundStream* musicStream = nullptr;
std::atomic<int> quitRequested{0};
static double presentationDelay = 0.0;

float millisToPatterns(int ms) { return (float)(ms / 60000.0 * tempoBpm * 0.0625); }

double patternsToMillis(float patterns) { return patterns * 16.0 / tempoBpm * 60000.0; }

int frameMillis(int frame, int fps) { return (int)((long long)frame * 1000 / fps); }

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

// The soundtrack as read and decoded, ready for a stream, or what went wrong with it.
struct Soundtrack {
    int16_t* pcm;         // null on failure
    long frames;
    FileProblem problem;  // what = null unless the file could not be read
    int error;            // the library's error code when the data did not decode
};

static Soundtrack readSoundtrack(const std::string& path) {
    Soundtrack track = {nullptr, 0, {nullptr, nullptr}, SOUND_ERR_NONE};
    long length = 0;
    unsigned char* data = loadWholeFile(path.c_str(), &length, &track.problem);
    if (!data) return track;
    // The decoded copy is all the stream needs; the file's bytes go at once.
    track.pcm = soundDecodeMp3(data, (size_t)length, &track.frames, &track.error);
    free(data);
    return track;
}

// The worker's result. The thread is detached: a fatal error may end the process while it is
// still decoding, and a joinable thread left behind at exit would abort the process instead.
// The record is never destroyed, so a soundtrack the show never took (Exit in the dialog, a
// signal, an error while loading) stays reachable until the process ends.
struct PreparedSoundtrack {
    std::string path;
    std::future<Soundtrack> result;
};
static PreparedSoundtrack& prepared = *new PreparedSoundtrack;

void prepareMusic(const char* path) {
    std::packaged_task<Soundtrack()> task([p = std::string(path)] { return readSoundtrack(p); });
    std::future<Soundtrack> result = task.get_future();
    try {
        std::thread(std::move(task)).detach();
    } catch (const std::system_error&) {
        return;  // no thread to be had: startMusic reads the file itself
    }
    prepared.path = path;
    prepared.result = std::move(result);
}

// The prepared soundtrack when it is this one (waiting for the worker to finish), else read now.
static Soundtrack takeSoundtrack(const char* path) {
    if (prepared.result.valid() && prepared.path == path) return prepared.result.get();
    if (prepared.result.valid()) free(prepared.result.get().pcm);  // another file's, unused
    return readSoundtrack(path);
}

void startMusic(const char* path, float bpm, int loop) {
    initSound(bpm);
    Soundtrack track = takeSoundtrack(path);
    if (track.problem.what)
        fatalFileProblem(path, track.problem);
    else if (!track.pcm)
        // Undecodable data would otherwise play as a silent show that never ends.
        fatalErrorf("error decoding file: %s (%s)", path, soundErrorText(track.error));
    unsigned mode = SOUND_LOADMEMORY | SOUND_MPEGACCURATE | (loop ? SOUND_LOOP_NORMAL : SOUND_NORMAL);
    musicStream = track.pcm ? soundStreamOpenPcm(track.pcm, track.frames, mode) : nullptr;
    soundStreamSetEndCallback(musicStream, streamCallback, nullptr);
    soundStreamSetSyncCallback(musicStream, streamCallback, nullptr);
    if (musicChannel < 0) {
        musicChannel = soundStreamPlayEx(-1, musicStream, nullptr, 1);
        soundSetPaused(musicChannel, 0);
    }
    analyseAudio();
}

float demoTime() {
    if (freezeTime != 0.0f) return freezeTime;
    return millisToPatterns(soundStreamGetTimeAhead(musicStream, presentationDelay));
}

void holdFrozenSound() {
    if (freezeTime == 0.0f) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    seekDemoTime(freezeTime);
}

void setPresentationDelay(double seconds) { presentationDelay = seconds; }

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
