// Prints the four band energies of every row (1/64 pattern) of a soundtrack, then their
// spread, so the range the picture gets from the music can be seen:
//   bands data/Vorlane.mp3 [bpm]
// A row's value is the highest the show's frames would see during it (the spectrum every
// 256 frames, 5.8 ms): at the row's own start the analysis window still ends before a beat's
// hit. The spectrum is the show's own; nothing is played.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/audio.h"
#include "core/core.h"
#include "platform/sound.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: bands FILE.mp3 [BPM, default %g]\n", SOUNDTRACK_BPM);
        return 2;
    }
    double bpm = argc == 3 ? atof(argv[2]) : SOUNDTRACK_BPM;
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
        long first = soundMillisToFrame(ms);
        if (first > frames) break;
        long last = std::min(soundMillisToFrame((int)((row + 1) * rowMs)), frames + 1);
        float peak[4] = {0, 0, 0, 0};
        for (long frame = first; frame < last; frame += 256) {
            soundSpectrumAt(pcm, frames, frame, 0, spectrum);
            analyseSpectrum(spectrum);
            for (int b = 0; b < 4; b++) peak[b] = std::max(peak[b], bandEnergy[b]);
        }
        printf("%6ld %8.4f %8.3f %8.3f %8.3f %8.3f %8.3f\n", row, row / 64.0, ms / 1000.0, peak[0],
               peak[1], peak[2], peak[3]);
        for (int b = 0; b < 4; b++) values[b].push_back(peak[b]);
    }
    printf("# band   min   median    p90      p99      max   (of the rows)\n");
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
