// Prints the four band energies at every row (1/64 pattern) of a soundtrack, then their
// spread, so the range the picture gets from the music can be seen:
//   bands data/Vorlane.mp3 [bpm]
// The spectrum is the one the show uses at that position; nothing is played.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/audio.h"
#include "platform/sound.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: bands FILE.mp3 [BPM, default 118]\n");
        return 2;
    }
    double bpm = argc == 3 ? atof(argv[2]) : 118.0;
    if (!(bpm > 0)) {
        fprintf(stderr, "bands: the tempo must be a positive number of beats per minute\n");
        return 2;
    }
    unsigned char* data = readWholeFile(argv[1]);
    int length = fileSize(argv[1]);
    long frames = 0;
    int error = 0;
    int16_t* pcm = soundDecodeMp3(data, (size_t)length, &frames, &error);
    if (!pcm) {
        fprintf(stderr, "bands: error decoding file: %s (%s)\n", argv[1], soundErrorText(error));
        return 1;
    }
    double rowMs = 16.0 * 60000.0 / bpm / 64.0;
    std::vector<float> values[4];
    printf("#  row  pattern  seconds   band0    band1    band2    band3\n");
    float spectrum[SOUND_SPECTRUM_SIZE];
    for (long row = 0;; row++) {
        int ms = (int)(row * rowMs);
        long frame = soundMillisToFrame(ms);
        if (frame > frames) break;
        soundSpectrumAt(pcm, frames, frame, 0, spectrum);
        analyseSpectrum(spectrum);
        printf("%6ld %8.4f %8.3f %8.3f %8.3f %8.3f %8.3f\n", row, row / 64.0, ms / 1000.0,
               bandEnergy[0], bandEnergy[1], bandEnergy[2], bandEnergy[3]);
        for (int b = 0; b < 4; b++) values[b].push_back(bandEnergy[b]);
    }
    printf("# band   min   median    p90      p99      max\n");
    for (int b = 0; b < 4; b++) {
        std::vector<float>& v = values[b];
        std::sort(v.begin(), v.end());
        size_t n = v.size();
        printf("# %d %8.3f %8.3f %8.3f %8.3f %8.3f\n", b, v[0], v[n / 2], v[n * 9 / 10],
               v[n * 99 / 100], v[n - 1]);
    }
    free(pcm);
    free(data);
    return 0;
}
