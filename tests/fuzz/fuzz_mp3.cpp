// libFuzzer target: any bytes as the soundtrack, decoded whole as the stream does at open. The
// decoder must give PCM or an error code, never a crash, a hang or an allocation that the
// input's own length cannot back.
#include <cstdint>
#include <cstdlib>

#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    long frames = -1;
    int error = -1;
    int16_t* pcm = soundDecodeMp3(data, size, &frames, &error);
    if (pcm ? frames <= 0 || error != SOUND_ERR_NONE : frames != 0 || error == SOUND_ERR_NONE) abort();
    if (pcm) {
        volatile int16_t last = pcm[frames * 2 - 1];
        (void)last;
    }
    free(pcm);
    return 0;
}
