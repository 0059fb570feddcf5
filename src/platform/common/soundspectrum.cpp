// The spectrum of what is being heard: a Hann-windowed 1024-point FFT (kissfft) of the mono
// mix of the decoded PCM ending at the play position. It is computed on the caller's thread
// from the immutable PCM, so the same position always gives the same spectrum.
#include <kiss_fftr.h>

#include <cmath>

#include "platform/sound.h"

enum { FFT_SIZE = 2 * SOUND_SPECTRUM_SIZE };

// The scale. Scenes read band 2 (bins 64-127, 2.8-5.5 kHz) as 0.1 * band2 + 0.1 and
// 0.25 * band2, and band 3 (bins 128-511, 5.5-22 kHz) as 0.25 * band3, each clamped, so the
// picture uses band 2 up to about 9 and band 3 up to about 4. Measured on the soundtrack with
// a flat scale (1.0 = a full-scale sine in its bin), band 3 peaks at four times band 2: hats
// and cymbals spread over hundreds of high bins and would pin band 3 at its clamp while band 2
// barely moved. So magnitudes get a gain, flat up to bin 64 and falling as 1/k^2 above it
// (-12 dB per octave). With gain 18 the soundtrack's loudest hits (the top 1 % of rows, each
// row at its peak) give band 2 about 9 and band 3 about 4; a typical moment gives 1.6 and 0.6,
// the quiet passages about 1 and 0.5, the intro and the end near 0 (see tools/bands).
// Magnitudes are clamped to 1.0.
static const float spectrumGain = 18.0f;
static const int spectrumCorner = 64;

struct SpectrumState {
    kiss_fftr_cfg fft;
    float window[FFT_SIZE];
    float weight[SOUND_SPECTRUM_SIZE];  // |X| to spectrum entry, bin by bin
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
    for (int k = 0; k < SOUND_SPECTRUM_SIZE; k++) {
        double tilt = k < spectrumCorner ? 1.0 : (double)spectrumCorner * spectrumCorner / ((double)k * k);
        spectrumState.weight[k] = (float)(2.0 / sum * spectrumGain * tilt);
    }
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
    for (int k = 0; k < SOUND_SPECTRUM_SIZE; k++) {
        float m = sqrtf(out[k].r * out[k].r + out[k].i * out[k].i) * spectrumState.weight[k];
        spectrum[k] = m < 1.0f ? m : 1.0f;
    }
}
