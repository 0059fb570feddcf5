// The measuring half of bench/av_offset (which runs everything; see its --help).
//
//   av_offset_tool record SECONDS OUT      records the default sink's monitor into OUT.raw (44.1 kHz
//                                          stereo s16) and OUT.times ("frames seconds": how many
//                                          frames were recorded and the monotonic time at which the
//                                          last of them left the sink)
//   av_offset_tool analyse TRACK GTDIR FIRST FPS SWAPLOG OUT
//                                          GTDIR holds a capture at FPS frames per second from
//                                          frame FIRST (frame n: music at n x 1000 / FPS ms, the
//                                          brightness in between interpolated); SWAPLOG the
//                                          preloaded shim's swaps; OUT the recording. Prints the
//                                          offset of the picture on screen from the music heard.
//
// The sound is matched sample for sample: a null sink at the stream's own format passes the
// soundtrack through unchanged, so every stretch of the recording is found exactly in the decoded
// track. The picture is matched by brightness: each swapped frame against the captured frames of
// the music heard at that moment, shifted by one offset for the whole run (the best fit), then per
// frame where the brightness changes fast enough to tell milliseconds apart.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

static double monotonicNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static int record(double seconds, const std::string& out) {
    pa_sample_spec spec = {PA_SAMPLE_S16LE, SOUND_RATE, 2};
    pa_buffer_attr attr = {(uint32_t)-1, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1, 441 * 4};
    int error = 0;
    pa_simple* in = pa_simple_new(nullptr, "av_offset", PA_STREAM_RECORD, "out.monitor", "monitor", &spec,
                                  nullptr, &attr, &error);
    if (!in) {
        fprintf(stderr, "av_offset_tool: cannot record: %s\n", pa_strerror(error));
        return 1;
    }
    FILE* raw = fopen((out + ".raw").c_str(), "wb");
    FILE* times = fopen((out + ".times").c_str(), "w");
    if (!raw || !times) return 1;
    int16_t chunk[441 * 2];
    long frames = 0;
    double end = monotonicNow() + seconds;
    while (monotonicNow() < end) {
        if (pa_simple_read(in, chunk, sizeof chunk, &error) < 0) break;
        double now = monotonicNow();
        pa_usec_t latency = pa_simple_get_latency(in, &error);
        frames += 441;
        fwrite(chunk, sizeof chunk, 1, raw);
        fprintf(times, "%ld %.6f\n", frames, now - latency / 1e6);
    }
    fclose(raw);
    fclose(times);
    pa_simple_free(in);
    return 0;
}

// ---- analysis ----

struct Fit {
    double a, b;  // y = a + b x
};

static Fit leastSquares(const std::vector<double>& x, const std::vector<double>& y) {
    double n = (double)x.size(), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); i++) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return {(sy - b * sx) / n, b};
}

static double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

static double robustSd(const std::vector<double>& v) {
    double m = median(v);
    std::vector<double> d;
    for (double x : v) d.push_back(std::fabs(x - m));
    return 1.4826 * median(d);
}

static std::vector<int16_t> readRaw(const std::string& path) {
    std::vector<int16_t> samples;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return samples;
    int16_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 2, 4096, f)) > 0) samples.insert(samples.end(), buffer, buffer + n);
    fclose(f);
    return samples;
}

// Where `count` stereo frames of the recording from `at` are found in the track, or -1.
static long findInTrack(const int16_t* track, long trackFrames, const int16_t* rec, long count, long from) {
    for (long pass = 0; pass < 2; pass++) {
        long start = pass == 0 ? std::max(0L, from) : 0;
        for (long p = start; p + count <= trackFrames; p++)
            if (track[2 * p] == rec[0] && track[2 * p + 1] == rec[1] &&
                memcmp(track + 2 * p, rec, (size_t)count * 4) == 0)
                return p;
    }
    return -1;
}

struct Heard {
    std::vector<double> recFrame, trackFrame;  // matched stretches: recording frame -> track frame
    Fit time;                                  // recording frame -> monotonic seconds
};

// Music position (ms) heard at monotonic time t: the nearest matched stretch, extrapolated.
static double heardMs(const Heard& h, double t) {
    double k = (t - h.time.a) / h.time.b;
    size_t best = 0;
    for (size_t i = 1; i < h.recFrame.size(); i++)
        if (std::fabs(h.recFrame[i] - k) < std::fabs(h.recFrame[best] - k)) best = i;
    return (h.trackFrame[best] + (k - h.recFrame[best])) * 1000.0 / SOUND_RATE;
}

static bool matchRecording(const std::string& trackPath, const std::string& out, Heard* h) {
    std::vector<int16_t> rec = readRaw(out + ".raw");
    FILE* f = fopen(trackPath.c_str(), "rb");
    if (!f) return false;
    std::vector<char> mp3;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) mp3.insert(mp3.end(), buffer, buffer + n);
    fclose(f);
    long trackFrames = 0;
    int error = 0;
    int16_t* track = soundDecodeMp3(mp3.data(), mp3.size(), &trackFrames, &error);
    if (!track) return false;
    long recFrames = (long)rec.size() / 2;
    long from = 0;
    // Every 100 ms of recording that is not silence: 512 frames, found exactly.
    for (long k = 0; k + 512 <= recFrames; k += 4410) {
        bool loud = false;
        for (long i = 0; i < 512 && !loud; i++) loud = std::abs(rec[2 * (k + i)]) > 64;
        if (!loud) continue;
        long p = findInTrack(track, trackFrames, &rec[2 * k], 512, from);
        if (p < 0) continue;
        h->recFrame.push_back((double)k);
        h->trackFrame.push_back((double)p);
        from = p;
    }
    free(track);
    std::vector<double> x, y;
    FILE* t = fopen((out + ".times").c_str(), "r");
    long frames;
    double seconds;
    while (t && fscanf(t, "%ld %lf", &frames, &seconds) == 2) {
        x.push_back((double)frames - 1);
        y.push_back(seconds);
    }
    if (t) fclose(t);
    if (x.size() < 10 || h->recFrame.size() < 5) return false;
    h->time = leastSquares(x, y);
    return true;
}

struct Picture {
    std::vector<double> level;  // brightness of the captured frame first + i
    int first;
    double step;  // ms of music per captured frame
    double startMs() const { return first * step; }
    double endMs() const { return (first + (double)level.size() - 1) * step; }
    double at(double ms) const {
        double i = ms / step - first;
        if (i < 0 || i >= level.size() - 1) return NAN;
        size_t k = (size_t)i;
        return level[k] + (i - k) * (level[k + 1] - level[k]);
    }
};

static bool readCapture(const std::string& dir, int first, int fps, Picture* p) {
    p->first = first;
    p->step = 1000.0 / fps;
    for (int n = first;; n++) {
        char name[64];
        snprintf(name, sizeof name, "/vop%05d.bmp", n);
        FILE* f = fopen((dir + name).c_str(), "rb");
        if (!f) break;
        std::vector<unsigned char> bytes;
        unsigned char buffer[65536];
        size_t k;
        while ((k = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + k);
        fclose(f);
        double sum = 0;
        for (size_t i = 54; i < bytes.size(); i++) sum += bytes[i];
        p->level.push_back(sum / (double)(bytes.size() - 54));
    }
    return p->level.size() > 100;
}

struct Swap {
    double time, level, heard;
};

static double mismatch(const std::vector<Swap>& swaps, const Picture& pic, double offset, size_t from, size_t to) {
    double sum = 0;
    int n = 0;
    for (size_t i = from; i < to; i++) {
        double l = pic.at(swaps[i].heard + offset);
        if (std::isnan(l)) continue;
        sum += std::fabs(l - swaps[i].level);
        n++;
    }
    return n >= 8 ? sum / n : INFINITY;
}

static double bestOffset(const std::vector<Swap>& swaps, const Picture& pic, double lo, double hi, size_t from, size_t to) {
    double best = NAN, bestCost = INFINITY;
    for (double o = lo; o <= hi; o += 0.25) {
        double c = mismatch(swaps, pic, o, from, to);
        if (c < bestCost) {
            bestCost = c;
            best = o;
        }
    }
    return best;
}

static int analyse(const std::string& trackPath, const std::string& gt, int first, int fps,
                   const std::string& swapLog, const std::string& out) {
    Heard heard;
    if (!matchRecording(trackPath, out, &heard)) {
        fprintf(stderr, "av_offset_tool: the recording does not hold the soundtrack\n");
        return 1;
    }
    Picture pic;
    if (!readCapture(gt, first, fps, &pic)) {
        fprintf(stderr, "av_offset_tool: no capture in %s\n", gt.c_str());
        return 1;
    }
    std::vector<Swap> swaps;
    FILE* f = fopen(swapLog.c_str(), "r");
    double t, l;
    double firstHeard = heard.time.a + heard.time.b * heard.recFrame.front();
    double lastHeard = heard.time.a + heard.time.b * heard.recFrame.back();
    while (f && fscanf(f, "%lf %lf", &t, &l) == 2) {
        if (t < firstHeard || t > lastHeard) continue;
        double ms = heardMs(heard, t);
        if (ms > pic.startMs() + 300 && ms < pic.endMs() - 300) swaps.push_back({t, l, ms});
    }
    if (f) fclose(f);
    if (swaps.size() < 60) {
        fprintf(stderr, "av_offset_tool: only %zu frames within the capture\n", swaps.size());
        return 1;
    }
    double offset = bestOffset(swaps, pic, -300, 300, 0, swaps.size());
    // Six stretches of the run on their own: their spread bounds the error of the whole.
    std::vector<double> parts;
    for (int k = 0; k < 6; k++)
        parts.push_back(bestOffset(swaps, pic, offset - 60, offset + 60, swaps.size() * k / 6, swaps.size() * (k + 1) / 6));
    double partSd = 0, partMean = 0;
    for (double p : parts) partMean += p / parts.size();
    for (double p : parts) partSd += (p - partMean) * (p - partMean) / (parts.size() - 1);
    double bound = 2 * std::sqrt(partSd / parts.size());
    // Frame by frame where the picture changes by at least 0.02 per ms: its own offset.
    std::vector<double> each;
    for (const Swap& s : swaps) {
        double at = s.heard + offset, slope = (pic.at(at + 1) - pic.at(at - 1)) / 2;
        if (std::isnan(slope) || std::fabs(slope) < 0.02) continue;
        double d = offset + (s.level - pic.at(at)) / slope;
        if (std::fabs(d - offset) < 40) each.push_back(d);
    }
    double frameTime = (swaps.back().time - swaps.front().time) / (swaps.size() - 1) * 1000;
    printf("picture ahead of the sound: %+.1f ms (+-%.1f; stretches:", offset, bound);
    for (double p : parts) printf(" %+.1f", p);
    printf("), frame to frame sd %.1f ms over %zu fast-changing frames; %zu frames, %.1f ms each\n",
           robustSd(each), each.size(), swaps.size(), frameTime);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && !strcmp(argv[1], "record")) return record(atof(argv[2]), argv[3]);
    if (argc == 8 && !strcmp(argv[1], "analyse"))
        return analyse(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), argv[6], argv[7]);
    fprintf(stderr, "usage: av_offset_tool record SECONDS OUT | analyse TRACK GTDIR FIRST FPS SWAPLOG OUT\n");
    return 2;
}
