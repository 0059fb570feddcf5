// Whole-file MP3 decoding: libmpg123 from memory, gapless, then libsyn123 for any rate other
// than 44.1 kHz (mpg123's own resampler drops and repeats samples, audibly).
#include <mpg123.h>
#include <syn123.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sound.h"

// The decoder's output, grown with realloc (cheap for big blocks) as mpg123 writes into it.
// Never reserved from the Info tag's length: that is a number in the file, which can claim
// billions of frames in a few bytes.
struct DecodeBuffer {
    unsigned char* bytes;
    size_t used;
    size_t capacity;
    long rate;
    int frameBytes;  // 4: 16-bit stereo at 44.1 kHz, decoded straight into the final form; 8: float
};

static int reserveBytes(DecodeBuffer* b, size_t capacity) {
    if (capacity <= b->capacity) return 1;
    unsigned char* p = (unsigned char*)realloc(b->bytes, capacity);
    if (!p) return 0;
    b->bytes = p;
    b->capacity = capacity;
    return 1;
}

// Decodes everything at the file's own rate into stereo: 16-bit when that rate is 44.1 kHz,
// float for the resampler otherwise.
static int decodeAll(const void* data, size_t length, DecodeBuffer* out) {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) return SOUND_ERR_MEMORY;
    // ADD_FLAGS, not FLAGS: FLAGS would drop the default gapless and resampling bits. ID3v2
    // tags are skipped unread: nothing here uses them, and the Windows build of mpg123 1.31 never
    // returns from parsing some of them.
    mpg123_param(mh, MPG123_ADD_FLAGS,
                 MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
    mpg123_format_none(mh);
    const long* rates;
    size_t rateCount;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; i++)
        mpg123_format(mh, rates[i], MPG123_STEREO,
                      rates[i] == SOUND_RATE ? MPG123_ENC_SIGNED_16 : MPG123_ENC_FLOAT_32);

    if (mpg123_open_feed(mh) != MPG123_OK ||
        mpg123_feed(mh, (const unsigned char*)data, length) != MPG123_OK) {
        mpg123_delete(mh);
        return SOUND_ERR_MEMORY;
    }
    int error = SOUND_ERR_NONE;
    const size_t slack = 1 << 16;
    for (;;) {
        if (out->capacity - out->used < slack && !reserveBytes(out, out->capacity + out->capacity / 2 + slack)) {
            error = SOUND_ERR_MEMORY;
            break;
        }
        size_t got = 0;
        int rc = mpg123_read(mh, out->bytes + out->used, out->capacity - out->used, &got);
        out->used += got;
        if (rc == MPG123_NEW_FORMAT) {
            long rate;
            int channels, encoding;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            // A rate change inside one stream is not music we could place on one clock.
            if (out->rate && rate != out->rate) {
                error = SOUND_ERR_FILE_BAD;
                break;
            }
            out->rate = rate;
            out->frameBytes = encoding == MPG123_ENC_SIGNED_16 ? 4 : 8;
        } else if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) {
            break;
        } else if (rc != MPG123_OK) {
            error = out->used ? SOUND_ERR_FILE_BAD : SOUND_ERR_FILE_FORMAT;
            break;
        }
    }
    // mpg123 accepts any bytes as a feed; text or noise simply decodes to nothing.
    if (!error && !out->used) error = SOUND_ERR_FILE_FORMAT;
    // The encoder's Info tag says how long the music is; less means the file was cut short.
    if (!error) {
        off_t promised = mpg123_length(mh);
        if (promised > 0 && (off_t)(out->used / out->frameBytes) < promised) error = SOUND_ERR_FILE_BAD;
    }
    mpg123_delete(mh);
    return error;
}

// Float stereo at `rate` (freed here) to 16-bit stereo at 44.1 kHz.
static int16_t* resampleTo44k(float* in, size_t inFrames, long rate, long* frames, int* error) {
    int err = 0;
    syn123_handle* sh = syn123_new(SOUND_RATE, 2, MPG123_ENC_FLOAT_32, 0, &err);
    off_t total = syn123_resample_total(rate, SOUND_RATE, (off_t)inFrames);
    size_t maxIn = syn123_resample_maxincount(rate, SOUND_RATE);
    // The output block is zeroed once per file: no larger than this file needs.
    if (maxIn > 65536) maxIn = 65536;
    if (maxIn > inFrames) maxIn = inFrames;
    std::vector<float> block(syn123_resample_count(rate, SOUND_RATE, maxIn) * 2);
    int16_t* out = total > 0 ? (int16_t*)malloc((size_t)total * 4) : nullptr;
    if (!sh || !out || syn123_setup_resample(sh, rate, SOUND_RATE, 2, 0, 0) != SYN123_OK) {
        *error = sh && out ? SOUND_ERR_FILE_FORMAT : SOUND_ERR_MEMORY;
        free(out);
        free(in);
        if (sh) syn123_del(sh);
        return nullptr;
    }
    size_t done = 0, written = 0, limit = (size_t)total * 2;
    while (done < inFrames) {
        size_t n = inFrames - done < maxIn ? inFrames - done : maxIn;
        size_t got = syn123_resample(sh, block.data(), in + done * 2, n);
        for (size_t i = 0; i < got * 2 && written < limit; i++) {
            float v = block[i] * 32767.0f;
            v = v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v;
            out[written++] = (int16_t)lrintf(v);
        }
        done += n;
    }
    syn123_del(sh);
    free(in);
    *frames = (long)(written / 2);
    return out;
}

int16_t* soundDecodeMp3(const void* data, size_t length, long* frames, int* error) {
    *frames = 0;
    if (!data || !length) {
        *error = data ? SOUND_ERR_FILE_FORMAT : SOUND_ERR_INVALID_PARAM;
        return nullptr;
    }
    DecodeBuffer b = {nullptr, 0, 0, 0, 4};
    *error = decodeAll(data, length, &b);
    if (*error) {
        free(b.bytes);
        return nullptr;
    }
    size_t decoded = b.used / b.frameBytes;
    if (b.frameBytes == 8) return resampleTo44k((float*)b.bytes, decoded, b.rate, frames, error);
    *frames = (long)decoded;
    unsigned char* exact = (unsigned char*)realloc(b.bytes, b.used);
    return (int16_t*)(exact ? exact : b.bytes);
}
