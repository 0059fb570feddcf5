// Whole-file MP3 decoding: libmpg123 from memory, gapless, then libsyn123 for any rate other
// than 44.1 kHz (mpg123's own resampler drops and repeats samples, audibly).
#include <mpg123.h>
#include <syn123.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sound.h"

// Decodes everything into interleaved stereo float at the file's own rate.
static int decodeFloat(const void* data, size_t length, std::vector<float>& out, long* rate) {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) return SOUND_ERR_MEMORY;
    // ADD_FLAGS, not FLAGS: FLAGS would drop the default gapless and resampling bits.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    mpg123_format_none(mh);
    const long* rates;
    size_t rateCount;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; i++)
        mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);

    int error = SOUND_ERR_NONE;
    if (mpg123_open_feed(mh) != MPG123_OK ||
        mpg123_feed(mh, (const unsigned char*)data, length) != MPG123_OK) {
        mpg123_delete(mh);
        return SOUND_ERR_MEMORY;
    }
    *rate = 0;
    float chunk[8192];
    for (;;) {
        size_t got = 0;
        int rc = mpg123_read(mh, chunk, sizeof(chunk), &got);
        out.insert(out.end(), chunk, chunk + got / sizeof(float));
        if (rc == MPG123_NEW_FORMAT) {
            long r;
            int channels, encoding;
            mpg123_getformat(mh, &r, &channels, &encoding);
            // A rate change inside one stream is not music we could place on one clock.
            if (*rate && r != *rate) {
                error = SOUND_ERR_FILE_BAD;
                break;
            }
            *rate = r;
        } else if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) {
            break;
        } else if (rc != MPG123_OK) {
            error = out.empty() ? SOUND_ERR_FILE_FORMAT : SOUND_ERR_FILE_BAD;
            break;
        }
    }
    // mpg123 accepts any bytes as a feed; text or noise simply decodes to nothing.
    if (!error && out.empty()) error = SOUND_ERR_FILE_FORMAT;
    // The encoder's Info tag says how long the music is; less means the file was cut short.
    if (!error) {
        off_t promised = mpg123_length(mh);
        if (promised > 0 && (off_t)(out.size() / 2) < promised) error = SOUND_ERR_FILE_BAD;
    }
    mpg123_delete(mh);
    return error;
}

static int resampleTo44k(std::vector<float>& pcm, long rate) {
    if (rate == SOUND_RATE) return SOUND_ERR_NONE;
    int err = 0;
    syn123_handle* sh = syn123_new(SOUND_RATE, 2, MPG123_ENC_FLOAT_32, 0, &err);
    if (!sh) return SOUND_ERR_MEMORY;
    if (syn123_setup_resample(sh, rate, SOUND_RATE, 2, 0, 0) != SYN123_OK) {
        syn123_del(sh);
        return SOUND_ERR_FILE_FORMAT;
    }
    size_t inFrames = pcm.size() / 2;
    std::vector<float> out((size_t)syn123_resample_total(rate, SOUND_RATE, (off_t)inFrames) * 2);
    size_t maxIn = syn123_resample_maxincount(rate, SOUND_RATE);
    if (maxIn > 65536) maxIn = 65536;
    std::vector<float> block(syn123_resample_count(rate, SOUND_RATE, maxIn) * 2);
    size_t done = 0, written = 0;
    while (done < inFrames) {
        size_t n = inFrames - done < maxIn ? inFrames - done : maxIn;
        size_t got = syn123_resample(sh, block.data(), pcm.data() + done * 2, n);
        for (size_t i = 0; i < got * 2 && written < out.size(); i++) out[written++] = block[i];
        done += n;
    }
    syn123_del(sh);
    out.resize(written);
    pcm.swap(out);
    return SOUND_ERR_NONE;
}

int16_t* soundDecodeMp3(const void* data, size_t length, long* frames, int* error) {
    *frames = 0;
    if (!data || !length) {
        *error = data ? SOUND_ERR_FILE_FORMAT : SOUND_ERR_INVALID_PARAM;
        return nullptr;
    }
    std::vector<float> pcm;
    long rate = 0;
    *error = decodeFloat(data, length, pcm, &rate);
    if (!*error) *error = resampleTo44k(pcm, rate);
    if (!*error && pcm.size() / 2 > (size_t)LONG_MAX / 4) *error = SOUND_ERR_MEMORY;
    if (*error) return nullptr;
    int16_t* out = (int16_t*)malloc(pcm.size() * sizeof(int16_t));
    if (!out) {
        *error = SOUND_ERR_MEMORY;
        return nullptr;
    }
    for (size_t i = 0; i < pcm.size(); i++) {
        float s = pcm[i] * 32767.0f;
        s = s > 32767.0f ? 32767.0f : s < -32768.0f ? -32768.0f : s;
        out[i] = (int16_t)lrintf(s);
    }
    *frames = (long)(pcm.size() / 2);
    return out;
}
