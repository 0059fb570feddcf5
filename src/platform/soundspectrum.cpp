// The spectrum of what is being heard: a Hann-windowed 1024-point FFT (kissfft) of the mono
// mix of the decoded PCM ending at the play position. It is computed on the caller's thread
// from the immutable PCM, so the same position always gives the same spectrum.
#include <kiss_fftr.h>

#include <cmath>

#include "platform/sound.h"

enum { FFT_SIZE = 2 * SOUND_SPECTRUM_SIZE };

// Provisional until the soundtrack is calibrated: a full-scale sine reads 1.0 in its bin.
static const float spectrumGain = 1.0f;

struct SpectrumState {
    kiss_fftr_cfg fft;
    float window[FFT_SIZE];
    float scale;  // applied to |X|; makes a full-scale sine 1.0 before the gain
};
static SpectrumState spectrumState;

static void spectrumSetup() {
    if (spectrumState.fft) return;
    spectrumState.fft = kiss_fftr_alloc(FFT_SIZE, 0, nullptr, nullptr);
    double sum = 0;
    for (int i = 0; i < FFT_SIZE; i++) {
        spectrumState.window[i] = (float)(0.5 - 0.5 * cos(2.0 * M_PI * i / FFT_SIZE));
        sum += spectrumState.window[i];
    }
    // A sine of amplitude A gives |X| = A * sum(window) / 2 at its bin.
    spectrumState.scale = (float)(2.0 / sum);
}

void soundSpectrumAt(const int16_t* pcm, long frames, long endFrame, int looping,
                     float spectrum[SOUND_SPECTRUM_SIZE]) {
    spectrumSetup();
    float in[FFT_SIZE];
    kiss_fft_cpx out[FFT_SIZE / 2 + 1];
    for (int i = 0; i < FFT_SIZE; i++) {
        long f = endFrame - FFT_SIZE + i;
        if (looping && frames > 0) f = ((f % frames) + frames) % frames;
        float mono = 0.0f;
        if (pcm && f >= 0 && f < frames)
            mono = ((float)pcm[2 * f] + (float)pcm[2 * f + 1]) * (0.5f / 32768.0f);
        in[i] = mono * spectrumState.window[i];
    }
    kiss_fftr(spectrumState.fft, in, out);
    float scale = spectrumState.scale * spectrumGain;
    for (int k = 0; k < SOUND_SPECTRUM_SIZE; k++) {
        float m = sqrtf(out[k].r * out[k].r + out[k].i * out[k].i) * scale;
        spectrum[k] = m < 1.0f ? m : 1.0f;
    }
}
