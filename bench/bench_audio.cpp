// Stream open (the whole soundtrack decoded into PCM) and one spectrum.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <string>

#include "core/core.h"
#include "platform/sound.h"
#include "veldtest.h"

// Uses the show's soundtrack under data/ when stat finds it there, and otherwise falls back to the
// short test fixture, so both benchmarks still have an mp3 to decode.
static std::string soundtrackBytes() {
    struct stat st;
    std::string path = sourcePath(std::string("data/") + SOUNDTRACK_FILE);
    if (stat(path.c_str(), &st) != 0) path = sourcePath("tests/fixtures/short.mp3");
    return readFile(path);
}

static void BM_StreamOpen(benchmark::State& state) {
    std::string bytes = soundtrackBytes();
    soundSetOutput(SOUND_OUTPUT_MANUAL);  // no device: only the decoding is measured
    soundInit(44100, 32, SOUND_INIT_ACCURATEVULEVELS);
    long frames = 0;
    for (auto _ : state) {
        SoundStream* s = soundStreamOpen(bytes.data(), SOUND_NORMAL | SOUND_LOADMEMORY, 0, (int)bytes.size());
        if (!s) {
            state.SkipWithError("the soundtrack does not decode");
            break;
        }
        // Only the last iteration's frame count survives the loop; it stays 0 when the first open
        // fails.
        frames = soundStreamFrames(s);
        soundStreamClose(s);
    }
    soundClose();
    soundSetOutput(SOUND_OUTPUT_DEFAULT);
    // The decoded length in seconds of music, e.g. 4410000 frames at 44100 per second report 100
    // s.
    state.counters["music_s"] = frames / 44100.0;
    // Counts the compressed mp3 bytes per open, so the rate shown is mp3 input decoded per second.
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_StreamOpen)->Unit(benchmark::kMillisecond);

static void BM_Spectrum(benchmark::State& state) {
    std::string bytes = soundtrackBytes();
    long frames = 0;
    int error = 0;
    // Decoded once, outside the timed loop, so that only soundSpectrumAt is measured.
    int16_t* pcm = soundDecodeMp3(bytes.data(), bytes.size(), &frames, &error);
    if (!pcm) {
        state.SkipWithError("the soundtrack does not decode");
        return;
    }
    float spectrum[SOUND_SPECTRUM_SIZE];
    long frame = 0;
    for (auto _ : state) {
        frame = (frame + 1765) % frames;  // a 25 fps frame's step, wrapping
        soundSpectrumAt(pcm, frames, frame, 0, spectrum);
        benchmark::DoNotOptimize(spectrum);
    }
    free(pcm);
}
BENCHMARK(BM_Spectrum)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
