// The shipped soundtrack, decoded the way the player decodes it (gapless): its format, length and
// level, and a beat that sits where the show's clock expects it.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "core/core.h"

namespace {

const double beatSeconds = 60.0 / SOUNDTRACK_BPM;
const double patternSeconds = 16.0 * beatSeconds;

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<float> mono;  // average of the channels
    float peak = 0;           // largest magnitude of any channel
};

Decoded decode(const std::string& path) {
    Decoded d;
    mpg123_init();
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return d;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t k = 0; k < rateCount; k++) mpg123_format(mh, rates[k], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    int encoding = 0;
    if (mpg123_open(mh, path.c_str()) == MPG123_OK && mpg123_getformat(mh, &d.rate, &d.channels, &encoding) == MPG123_OK) {
        std::vector<float> buf(65536);
        for (;;) {
            size_t bytes = 0;
            int rc = mpg123_read(mh, buf.data(), buf.size() * sizeof(float), &bytes);
            size_t n = bytes / sizeof(float);
            for (size_t i = 0; i + d.channels <= n; i += d.channels) {
                float sum = 0;
                for (int c = 0; c < d.channels; c++) {
                    sum += buf[i + c];
                    d.peak = std::max(d.peak, std::fabs(buf[i + c]));
                }
                d.mono.push_back(sum / d.channels);
            }
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return d;
}

const Decoded& soundtrack() {
    static const Decoded d = decode(std::string(VELD_SOURCE_DIR) + "/data/" + SOUNDTRACK_FILE);
    return d;
}

// Magnitude of the signal below about 150 Hz: where the kick lives and little else does.
std::vector<float> lowBand(const Decoded& d) {
    const float a = 1.0f - std::exp(-2.0f * 3.14159265f * 150.0f / d.rate);
    std::vector<float> out(d.mono.size());
    float s1 = 0, s2 = 0;
    for (size_t i = 0; i < d.mono.size(); i++) {
        s1 += a * (d.mono[i] - s1);
        s2 += a * (s1 - s2);
        out[i] = std::fabs(s2);
    }
    return out;
}

double rmsDb(const std::vector<float>& x, long rate, double fromPattern, double toPattern) {
    long a = std::lround(fromPattern * patternSeconds * rate), b = std::lround(toPattern * patternSeconds * rate);
    double sum = 0;
    for (long i = a; i < b; i++) sum += (double)x[i] * x[i];
    return 10.0 * std::log10(sum / (b - a) + 1e-20);
}

TEST(Soundtrack, StereoAt44100HzFor43Patterns) {
    const Decoded& d = soundtrack();
    ASSERT_FALSE(d.mono.empty()) << "data/" << SOUNDTRACK_FILE << " did not decode";
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.channels, 2);
    EXPECT_NEAR((double)d.mono.size() / d.rate, 43.0 * patternSeconds, 0.1);
}

TEST(Soundtrack, PeaksStayBelowMinusOneDbfs) {
    const Decoded& d = soundtrack();
    ASSERT_FALSE(d.mono.empty());
    EXPECT_GT(d.peak, 0.3f) << "the mix is far below its loudness target";
    EXPECT_LE(d.peak, std::pow(10.0f, -1.0f / 20.0f));
}

// The kicks of patterns 3 to 7 and 35 to 39 must start within 5 ms of their beats: an encoder
// delay left in the stream would move them all by tens of milliseconds, a tempo that drifts by a
// fraction of a sample per row would move the late ones.
TEST(Soundtrack, KicksFallOnTheBeat) {
    const Decoded& d = soundtrack();
    ASSERT_EQ(d.rate, 44100);
    ASSERT_GT((double)d.mono.size() / d.rate, 42.0 * patternSeconds);
    std::vector<float> low = lowBand(d);
    // The onset is where the low band first reaches half the level it has 15 ms after the beat,
    // searched from 25 ms before it, when the bass note before the beat has ended.
    const long before = d.rate * 25 / 1000, after = d.rate * 15 / 1000;
    for (int first : {3, 35}) {
        for (int k = first * 16; k < (first + 5) * 16; k++) {
            long beat = std::lround(k * beatSeconds * d.rate);
            float top = *std::max_element(low.begin() + beat - before, low.begin() + beat + after);
            long onset = beat - before;
            while (onset < beat + after && low[onset] < 0.5f * top) onset++;
            EXPECT_NEAR((double)(onset - beat) / d.rate, 0.0, 0.005) << "beat " << k;
        }
    }
}

// The kick-free passages: the low band must drop well below the groove that precedes them.
TEST(Soundtrack, BreaksHaveNoKick) {
    const Decoded& d = soundtrack();
    ASSERT_GT((double)d.mono.size() / d.rate, 42.0 * patternSeconds);
    std::vector<float> low = lowBand(d);
    struct Case { double grooveFrom, breakFrom, breakTo; };
    const Case cases[] = {{6, 8.1, 10}, {22, 25.1, 27}, {38, 40.1, 41}};
    for (const Case& c : cases) {
        double groove = rmsDb(low, d.rate, c.grooveFrom, c.grooveFrom + 2);
        double quiet = rmsDb(low, d.rate, c.breakFrom, c.breakTo);
        EXPECT_LT(quiet, groove - 12.0) << "break from pattern " << c.breakFrom;
    }
}

}  // namespace
