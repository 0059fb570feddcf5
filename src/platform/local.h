// Shared by the platform's own files only: the seam between the sound library's portable half
// (common/) and the audio device of each back end, and between a back end's own files.
#pragma once
#include <cstddef>

// Opens the system's default output at SOUND_RATE, stereo, 16-bit, whose thread calls
// soundDeviceFill. When none opens: a silent stand-in that keeps real time, after one line on
// stderr saying so. 0 when neither opens.
int soundDeviceOpen();
void soundDeviceClose();
// Guard what the device's thread reads; no-ops while no device is open. Never called from
// inside soundDeviceFill, and never nested.
void soundDeviceLock();
void soundDeviceUnlock();
// A silent stand-in's pace: step (which fills one buffer of frames under the device's lock)
// once per that many frames' worth of real time, on deadlines from a steady clock, so that the
// silent show runs neither fast nor slow however the thread is scheduled; until step returns 0.
void soundPaceSilently(int frames, int (*step)());

// The PulseAudio device (pulse/), which the SDL back end tries first. Open fills reason when it
// fails (no server, no answer within a moment); the lock is the server thread's.
int pulseDeviceOpen(char* reason, size_t size);
void pulseDeviceClose();
void pulseDeviceLock();
void pulseDeviceUnlock();
// The ALSA device (alsa/), tried next: the default device, with ALSA's own figure for what it
// holds in front of each buffer. ALSA's error lines are the caller's to keep off stderr.
int alsaDeviceOpen(char* reason, size_t size);
void alsaDeviceClose();
void alsaDeviceLock();
void alsaDeviceUnlock();

// POSIX back ends (process.cpp): SIGTERM, SIGINT and SIGHUP, caught from platformInitProcess on.
// The descriptor turns readable when one arrives (-1 before); take answers whether one is
// waiting and consumes it. platformPeekMessage hands it over as WINDOW_CLOSE.
int platformStopSignalFd();
int platformTakeStopSignal();
