// Band energies: plain sums over four ranges of the soundtrack's spectrum, once per frame.
#include "audio/audio.h"
#include "platform/sound.h"

float bandEnergy[4];

void analyseSpectrum(const float* spectrum) {
    static const int bandEnd[4] = {16, 64, 128, 512};
    int i = 0;
    for (int b = 0; b < 4; b++) {
        bandEnergy[b] = 0.0f;
        for (; i < bandEnd[b]; i++) bandEnergy[b] += spectrum[i];
    }
}

void analyseAudio() { analyseSpectrum(soundDspGetSpectrum()); }
