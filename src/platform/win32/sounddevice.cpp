// The sound library's audio device on Windows: waveOut with a few buffers in flight, refilled by
// a thread of ours as the device finishes them. When no device opens (no sound card, a service
// session), the same thread feeds a silent stand-in that keeps real time.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

#include "platform/local.h"
#include "platform/sound.h"

enum { BUFFERS = 4, BUFFER_FRAMES = 1024 };  // 23 ms each: the clock interpolates within one

static struct {
    HWAVEOUT device;  // null: the silent stand-in
    HANDLE done;      // signalled by the device whenever a buffer has been played
    WAVEHDR headers[BUFFERS];
    int16_t samples[BUFFERS][BUFFER_FRAMES * 2];
    // Win32 objects rather than C++ ones: a fatal error exits with the thread still running,
    // and a joinable std::thread destroyed at exit would abort the process instead.
    CRITICAL_SECTION lock;  // what soundDeviceFill reads, against the main thread
    HANDLE thread;
    volatile LONG stop;
    DWORD written;  // frames handed to the device since it opened, modulo 2^32 as its position
    int open;
    int lockReady;
} output;

static void fillBuffer(int16_t* samples, double framesInFront) {
    EnterCriticalSection(&output.lock);
    soundDeviceFillQueued(samples, BUFFER_FRAMES, framesInFront);
    LeaveCriticalSection(&output.lock);
}

// The buffers still queued are heard before the one being filled: the clock counts them.
static long framesQueued() {
    long frames = 0;
    for (int i = 0; i < BUFFERS; i++)
        if ((output.headers[i].dwFlags & WHDR_INQUEUE) && !(output.headers[i].dwFlags & WHDR_DONE))
            frames += BUFFER_FRAMES;
    return frames;
}

// What is written but not yet played, from the device's own played position: the buffers still
// queued and whatever the driver and the mixer behind it hold. The queued buffers alone when the
// device gives no position in samples or bytes.
static double framesInFront() {
    MMTIME position;
    position.wType = TIME_SAMPLES;
    if (waveOutGetPosition(output.device, &position, sizeof position) == MMSYSERR_NOERROR &&
        (position.wType == TIME_SAMPLES || position.wType == TIME_BYTES)) {
        DWORD played = position.wType == TIME_SAMPLES ? position.u.sample : position.u.cb / 4;
        DWORD ahead = output.written - played;  // modulo 2^32, as the position wraps
        // A position past what was written, or far behind it, is no position to go by.
        if (ahead <= (DWORD)(BUFFERS * BUFFER_FRAMES) * 4) return (double)ahead;
    }
    return (double)framesQueued();
}

static void queueBuffer(int i) {
    fillBuffer(output.samples[i], framesInFront());
    waveOutWrite(output.device, &output.headers[i], sizeof(WAVEHDR));
    output.written += BUFFER_FRAMES;
}

static DWORD WINAPI playDevice(void*) {
    for (int i = 0; i < BUFFERS; i++) queueBuffer(i);
    while (!output.stop) {
        WaitForSingleObject(output.done, 100);
        for (int i = 0; i < BUFFERS && !output.stop; i++)
            if (output.headers[i].dwFlags & WHDR_DONE) queueBuffer(i);
    }
    return 0;
}

static int fillSilently() {
    static int16_t discard[BUFFER_FRAMES * 2];
    if (output.stop) return 0;
    fillBuffer(discard, 0);
    return 1;
}

static DWORD WINAPI playSilently(void*) {
    soundPaceSilently(BUFFER_FRAMES, fillSilently);
    return 0;
}

static int openDevice(char* reason, size_t size) {
    WAVEFORMATEX format;
    ZeroMemory(&format, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = SOUND_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = SOUND_RATE * 4;
    output.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    MMRESULT result = waveOutOpen(&output.device, WAVE_MAPPER, &format, (DWORD_PTR)output.done, 0,
                                  CALLBACK_EVENT);
    if (result != MMSYSERR_NOERROR) {
        char text[MAXERRORLENGTH] = "";
        waveOutGetErrorTextA(result, text, sizeof text);
        snprintf(reason, size, "waveOut: %s", text);
        output.device = nullptr;
        return 0;
    }
    for (int i = 0; i < BUFFERS; i++) {
        WAVEHDR* h = &output.headers[i];
        ZeroMemory(h, sizeof *h);
        h->lpData = (LPSTR)output.samples[i];
        h->dwBufferLength = sizeof output.samples[i];
        waveOutPrepareHeader(output.device, h, sizeof *h);
    }
    return 1;
}

int soundDeviceOpen() {
    char reason[256];
    if (!output.lockReady) InitializeCriticalSection(&output.lock);
    output.lockReady = 1;
    output.stop = 0;
    output.written = 0;
    LPTHREAD_START_ROUTINE play = playDevice;
    if (!openDevice(reason, sizeof reason)) {
        fprintf(stderr, "VELD: no audio device opens (%s); playing silently\n", reason);
        play = playSilently;
    }
    output.thread = CreateThread(nullptr, 0, play, nullptr, 0, nullptr);
    if (!output.thread) {
        if (output.device) waveOutClose(output.device);
        output.device = nullptr;
        return 0;
    }
    output.open = 1;
    return 1;
}

void soundDeviceClose() {
    if (!output.open) return;
    InterlockedExchange(&output.stop, 1);
    if (output.done) SetEvent(output.done);
    WaitForSingleObject(output.thread, INFINITE);
    CloseHandle(output.thread);
    output.thread = nullptr;
    if (output.device) {
        waveOutReset(output.device);
        for (int i = 0; i < BUFFERS; i++)
            waveOutUnprepareHeader(output.device, &output.headers[i], sizeof(WAVEHDR));
        waveOutClose(output.device);
        output.device = nullptr;
    }
    if (output.done) CloseHandle(output.done);
    output.done = nullptr;
    output.open = 0;
}

void soundDeviceLock() {
    if (output.open) EnterCriticalSection(&output.lock);
}

void soundDeviceUnlock() {
    if (output.open) LeaveCriticalSection(&output.lock);
}
