// The sound library's audio device: a PulseAudio server when one answers (pulse/), else ALSA's
// default device (alsa/), both with their own figures for what is still to be heard; else SDL
// audio, with SDL's silent dummy driver standing in when no real device opens (a server, a
// machine without a sound card).
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/local.h"
#include "platform/sound.h"

static struct {
    int pulse;          // the PulseAudio device plays; SDL is not started
    int alsa;           // the ALSA device plays; SDL is not started
    SDL_AudioDeviceID device;
    int dummyFallback;  // the dummy driver was started by hand and is stopped the same way
    // SDL has no call for the latency behind its callback. A real device holds at least one more
    // buffer of SDL's in front of the one being filled (ALSA's second period; the server's buffer
    // through SDL's PulseAudio driver, which asks for about as much); the dummy driver none.
    int framesInFront;
} output;

static void deviceCallback(void*, Uint8* bytes, int length) {
    soundDeviceFillQueued((int16_t*)bytes, length / 4, output.framesInFront);
}

static SDL_AudioDeviceID openDevice() {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = SOUND_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;  // 23 ms: the clock interpolates within a buffer
    want.callback = deviceCallback;
    SDL_AudioSpec have;
    // No allowed changes: SDL converts to whatever the hardware wants behind our back.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    output.framesInFront = device && !output.dummyFallback ? have.samples : 0;
    return device;
}

// SDL_AUDIODRIVER names the driver to use: asked for by name, it is SDL's (the tests' dummy
// driver), but for ALSA, which is ours too.
static int wanted(const char* name) {
    const char* driver = getenv("SDL_AUDIODRIVER");
    return !driver || !*driver || !strcmp(driver, name);
}

// ALSA writes its own lines to stderr when SDL tries it and it fails, eight of them on a machine
// without a sound card ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'", ...). SDL's
// error, which our one line quotes, already says what failed; so while SDL looks for a device,
// ALSA's messages go here. Only ALSA's: everything else still reaches stderr.
static void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

int soundDeviceOpen() {
    output.device = 0;
    output.dummyFallback = 0;
    output.pulse = 0;
    output.alsa = 0;
    char reason[256];
    if (wanted("pulseaudio") && pulseDeviceOpen(reason, sizeof reason)) {
        output.pulse = 1;
        return 1;
    }
    snd_lib_error_set_handler(dropAlsaMessage);
    if (wanted("alsa") && alsaDeviceOpen(reason, sizeof reason)) {
        output.alsa = 1;
        snd_lib_error_set_handler(nullptr);
        return 1;
    }
    // SDL_Init(AUDIO) succeeds on a machine without sound; only opening tells.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        output.device = openDevice();
        if (!output.device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    snd_lib_error_set_handler(nullptr);  // ALSA's own reporting again, for a device that plays
    if (!output.device) {
        fprintf(stderr, "VELD: no audio device opens (%s); playing silently on SDL's dummy driver\n",
                SDL_GetError());
        if (SDL_AudioInit("dummy") == 0) {
            output.dummyFallback = 1;
            output.device = openDevice();
            if (!output.device) SDL_AudioQuit();
        }
    }
    if (!output.device) return 0;
    SDL_PauseAudioDevice(output.device, 0);
    return 1;
}

void soundDeviceClose() {
    if (output.pulse) pulseDeviceClose();
    if (output.alsa) alsaDeviceClose();
    output.pulse = 0;
    output.alsa = 0;
    if (!output.device) return;
    SDL_CloseAudioDevice(output.device);
    if (output.dummyFallback)
        SDL_AudioQuit();
    else
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.device = 0;
}

void soundDeviceLock() {
    if (output.pulse)
        pulseDeviceLock();
    else if (output.alsa)
        alsaDeviceLock();
    else if (output.device)
        SDL_LockAudioDevice(output.device);
}

void soundDeviceUnlock() {
    if (output.pulse)
        pulseDeviceUnlock();
    else if (output.alsa)
        alsaDeviceUnlock();
    else if (output.device)
        SDL_UnlockAudioDevice(output.device);
}
