// Whole-file decoding and the spectrum: real MP3 fixtures made with lame, real mpg123,
// syn123 and kissfft.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "platform/sound.h"
#include "veldtest.h"

namespace {

struct Decoded {
    std::vector<int16_t> pcm;
    long frames = 0;
    int error = -1;
};

Decoded decodeFixture(const std::string& name) {
    std::string bytes = readFile(sourcePath("tests/fixtures/audio/" + name));
    Decoded d;
    int16_t* pcm = soundDecodeMp3(bytes.data(), bytes.size(), &d.frames, &d.error);
    if (pcm) d.pcm.assign(pcm, pcm + 2 * d.frames);
    free(pcm);
    return d;
}

// First frame whose left sample reaches a quarter of the tone's amplitude.
long onsetFrame(const Decoded& d) {
    int peak = 0;
    for (long i = 0; i < d.frames; i++) peak = std::max(peak, std::abs((int)d.pcm[2 * i]));
    for (long i = 0; i < d.frames; i++)
        if (std::abs((int)d.pcm[2 * i]) >= peak / 4) return i;
    return -1;
}

}  // namespace

// Every fixture is 0.5 s of silence then 0.5 s of a 1 kHz sine at half scale. Gapless
// decoding makes each exactly one second long at 44.1 kHz, whatever its rate or channels,
// and puts the onset at 500 ms.
TEST(AudioDecode, FixturesDecodeToTheirLengthAndPositions) {
    const char* names[] = {"cbr44.mp3", "vbr44.mp3", "cbr48.mp3", "vbr22.mp3", "mono44.mp3", "id3v2.mp3"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Decoded d = decodeFixture(name);
        ASSERT_EQ(d.error, SOUND_ERR_NONE);
        EXPECT_EQ(d.frames, 44100);
        long onset = onsetFrame(d);
        // An MP3 smears a sudden onset by a few samples; 1 ms either way is still position-exact.
        EXPECT_NEAR(onset, 22050, 44);
        EXPECT_EQ(soundFramesToMillis((double)onset + 22), 500);
        // Both channels carry the tone (mono is duplicated), at about half scale.
        double left = 0, right = 0;
        for (long i = 26000; i < 40000; i++) {
            left += std::abs((double)d.pcm[2 * i]);
            right += std::abs((double)d.pcm[2 * i + 1]);
        }
        EXPECT_NEAR(left / 14000 / 32768, 0.5 * 2 / M_PI, 0.02);
        EXPECT_NEAR(right / left, 1.0, 0.02);
    }
}

// Without the encoder's Info tag nothing tells the length: the file plays whole, with the
// encoder's delay and padding left in, and is not taken for a truncated one.
TEST(AudioDecode, UntaggedFilePlaysWhole) {
    Decoded d = decodeFixture("notag.mp3");
    ASSERT_EQ(d.error, SOUND_ERR_NONE);
    EXPECT_GE(d.frames, 44100);
    EXPECT_LE(d.frames, 44100 + 3 * 1152);
}

TEST(AudioDecode, RejectsDataThatIsNotWholeMp3) {
    struct Case {
        const char* name;
        int error;
    } cases[] = {
        {"notmp3.txt", SOUND_ERR_FILE_FORMAT},
        {"truncated.mp3", SOUND_ERR_FILE_BAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decodeFixture(c.name);
        EXPECT_EQ(d.error, c.error);
        EXPECT_EQ(d.frames, 0);
    }
    long frames = 1;
    int error = 0;
    EXPECT_EQ(soundDecodeMp3("", 0, &frames, &error), nullptr);
    EXPECT_EQ(error, SOUND_ERR_FILE_FORMAT);
    std::vector<char> zeros(100000, 0);
    EXPECT_EQ(soundDecodeMp3(zeros.data(), zeros.size(), &frames, &error), nullptr);
    EXPECT_EQ(error, SOUND_ERR_FILE_FORMAT);
}

TEST(AudioDecode, MillisecondsAndFramesRoundTrip) {
    for (int ms : {0, 1, 999, 1000, 8135, 20338, 123457, 600000}) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(soundFramesToMillis((double)soundMillisToFrame(ms)), ms);
        EXPECT_LE(std::abs(soundMillisToFrame(ms) - ms * 44.1), 1.0);
    }
    EXPECT_EQ(soundMillisToFrame(-5), 0);
}

// A sine centred on bin k peaks there; a mono sine is the same on both channels.
TEST(AudioSpectrum, PureSinePeaksInItsBin) {
    const long frames = 4096;
    // Amplitudes keep each peak below the clamp; the scale falls off above bin 64.
    struct Case {
        double bin, amplitude;
    } cases[] = {{3, 300}, {23.2, 300}, {100, 1000}, {300, 8000}, {480, 20000}};
    for (const Case& c : cases) {
        double bin = c.bin;
        SCOPED_TRACE(bin);
        std::vector<int16_t> pcm(2 * frames);
        for (long i = 0; i < frames; i++) {
            int16_t s = (int16_t)lrint(c.amplitude * sin(2 * M_PI * bin * i / 1024.0));
            pcm[2 * i] = pcm[2 * i + 1] = s;
        }
        float spectrum[SOUND_SPECTRUM_SIZE];
        soundSpectrumAt(pcm.data(), frames, frames, 0, spectrum);
        int peak = 0;
        for (int k = 1; k < SOUND_SPECTRUM_SIZE; k++)
            if (spectrum[k] > spectrum[peak]) peak = k;
        EXPECT_EQ(peak, (int)lrint(bin));
        EXPECT_GT(spectrum[peak], 0.0f);
        EXPECT_LT(spectrum[peak], 1.0f);
        // The Hann window keeps the energy within two bins of the tone.
        for (int k = 0; k < SOUND_SPECTRUM_SIZE; k++)
            if (std::abs(k - bin) > 3) {
                EXPECT_LT(spectrum[k], spectrum[peak] * 0.01f) << k;
            }
    }
}

TEST(AudioSpectrum, SilenceAndTheStartAreZeroAndPositionsRepeat) {
    Decoded d = decodeFixture("cbr44.mp3");
    ASSERT_EQ(d.error, SOUND_ERR_NONE);
    float a[SOUND_SPECTRUM_SIZE], b[SOUND_SPECTRUM_SIZE];
    // Nothing before the start; the encoded silence is a hiss far below the bands' range (0-9).
    soundSpectrumAt(d.pcm.data(), d.frames, 0, 0, a);
    for (float v : a) ASSERT_EQ(v, 0.0f);
    for (long end : {1024L, 20000L}) {
        soundSpectrumAt(d.pcm.data(), d.frames, end, 0, a);
        float sum = 0;
        for (float v : a) sum += v;
        EXPECT_LT(sum, 0.05f) << end;
    }
    soundSpectrumAt(d.pcm.data(), d.frames, 30000, 0, a);
    soundSpectrumAt(d.pcm.data(), d.frames, 30000, 0, b);
    EXPECT_EQ(0, memcmp(a, b, sizeof(a)));
    // A half-scale tone is far louder than music's bins get: it is clamped at 1.0, in the
    // bins around 1 kHz (bins of 44100/1024 Hz).
    for (int k = 0; k < SOUND_SPECTRUM_SIZE; k++) {
        EXPECT_LE(a[k], 1.0f);
        if (k == 23) {
            EXPECT_EQ(a[k], 1.0f);
        }
        if (k > 40) {
            EXPECT_LT(a[k], 0.5f) << k;
        }
    }
}

TEST(AudioAnalysis, BandsAreFreshSumsOfTheirRanges) {
    float ones[SOUND_SPECTRUM_SIZE], zeros[SOUND_SPECTRUM_SIZE] = {};
    for (float& v : ones) v = 1.0f;
    analyseSpectrum(ones);
    analyseSpectrum(ones);  // twice in one frame: recomputed, not accumulated
    EXPECT_EQ(bandEnergy[0], 16.0f);
    EXPECT_EQ(bandEnergy[1], 48.0f);
    EXPECT_EQ(bandEnergy[2], 64.0f);
    EXPECT_EQ(bandEnergy[3], 384.0f);
    analyseSpectrum(zeros);
    for (float e : bandEnergy) EXPECT_EQ(e, 0.0f);
    // Each entry lands in exactly one band.
    for (int k : {0, 15, 16, 63, 64, 127, 128, 511}) {
        float one[SOUND_SPECTRUM_SIZE] = {};
        one[k] = 1.0f;
        analyseSpectrum(one);
        int band = k < 16 ? 0 : k < 64 ? 1 : k < 128 ? 2 : 3;
        for (int b = 0; b < 4; b++) EXPECT_EQ(bandEnergy[b], b == band ? 1.0f : 0.0f) << k;
    }
}

// The Info tag's frame count is a claim, not a size: 4294967280 frames in a file of 40 must
// not be reserved up front (16 GiB), only what really decodes.
TEST(AudioDecode, AFrameCountTheFileCannotHoldAllocatesNothingFromIt) {
    Decoded d = decodeFixture("claims_4g_frames.mp3");
    EXPECT_EQ(d.error, SOUND_ERR_FILE_BAD);  // shorter than it says: cut short, as a truncated file
    EXPECT_EQ(d.frames, 0);
}
