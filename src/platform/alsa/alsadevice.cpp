// The sound library's audio device on ALSA's default device, driven by a thread of ours that
// asks ALSA how much is still in front (snd_pcm_delay) before each buffer it fills. An error ALSA
// cannot recover from mid-show leaves a silent stand-in that keeps real time, after one line.
#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/local.h"
#include "platform/sound.h"

// The latency asked of ALSA: as much as the PulseAudio device asks for.
enum { BUFFER_FRAMES = 1024, TARGET_LATENCY_USEC = 40000, WAIT_MS = 100 };

static struct {
    snd_pcm_t* pcm;
    std::mutex* lock;     // what soundDeviceFill reads, against the main thread; never destroyed
    std::thread* thread;  // never destroyed at exit: a fatal error may leave it running
    std::atomic<int> stop;
} alsa;

static void fill(int16_t* samples, int frames, double inFront) {
    alsa.lock->lock();
    soundDeviceFillQueued(samples, frames, inFront);
    alsa.lock->unlock();
}

static int fillSilently() {
    static int16_t discard[BUFFER_FRAMES * 2];
    if (alsa.stop) return 0;
    fill(discard, BUFFER_FRAMES, 0);
    return 1;
}

// Room in ALSA's buffer (up to one buffer of ours; what there is, as ALSA starts playing only once
// its buffer is full), or an error ALSA cannot recover from (negative).
static long waitForRoom() {
    long room = 0;
    while (!alsa.stop && room <= 0) {
        snd_pcm_wait(alsa.pcm, WAIT_MS);
        room = snd_pcm_avail_update(alsa.pcm);
        if (room < 0 && snd_pcm_recover(alsa.pcm, (int)room, 1) < 0) return room;
        if (room < 0) room = 0;
    }
    return room < (long)BUFFER_FRAMES ? room : (long)BUFFER_FRAMES;
}

static void play() {
    static int16_t samples[BUFFER_FRAMES * 2];
    while (!alsa.stop) {
        long room = waitForRoom();
        if (alsa.stop) break;
        snd_pcm_sframes_t delay = 0;
        if (room >= 0) {
            fill(samples, (int)room, snd_pcm_delay(alsa.pcm, &delay) == 0 ? (double)delay : -1.0);
            long written = snd_pcm_writei(alsa.pcm, samples, (snd_pcm_uframes_t)room);
            if (written < 0) written = snd_pcm_recover(alsa.pcm, (int)written, 1);
            if (written >= 0) continue;
            room = written;
        }
        fprintf(stderr, "VELD: the audio device failed (ALSA: %s); playing on silently\n", snd_strerror((int)room));
        soundPaceSilently(BUFFER_FRAMES, fillSilently);
    }
}

int alsaDeviceOpen(char* reason, size_t size) {
    int error = snd_pcm_open(&alsa.pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (error == 0)
        error = snd_pcm_set_params(alsa.pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 2, SOUND_RATE, 1,
                                   TARGET_LATENCY_USEC);
    if (error < 0) {
        snprintf(reason, size, "ALSA: %s", snd_strerror(error));
        if (alsa.pcm) snd_pcm_close(alsa.pcm);
        alsa.pcm = nullptr;
        return 0;
    }
    if (!alsa.lock) alsa.lock = new std::mutex;
    alsa.stop = 0;
    try {
        alsa.thread = new std::thread(play);
    } catch (...) {
        snprintf(reason, size, "ALSA: no thread for the device");
        snd_pcm_close(alsa.pcm);
        alsa.pcm = nullptr;
        return 0;
    }
    return 1;
}

void alsaDeviceClose() {
    if (!alsa.thread) return;
    alsa.stop = 1;
    alsa.thread->join();
    delete alsa.thread;
    alsa.thread = nullptr;
    snd_pcm_drop(alsa.pcm);
    snd_pcm_close(alsa.pcm);
    alsa.pcm = nullptr;
}

void alsaDeviceLock() { alsa.lock->lock(); }
void alsaDeviceUnlock() { alsa.lock->unlock(); }
