// The measuring half of bench/av_offset (which runs everything; see its --help).
//
//   av_offset_tool record SECONDS OUT      records the default sink's monitor into OUT.raw (44.1 kHz
//                                          stereo s16) and OUT.times ("frames seconds": how many
//                                          frames were recorded and the monotonic time at which the
//                                          last of them left the sink)
//   av_offset_tool analyse TRACK GTLOG FIRST FPS SWAPLOG OUT
//                                          GTLOG is the shim's log of a capture at FPS frames per
//                                          second from frame FIRST (frame n: music at n x 1000 /
//                                          FPS ms); SWAPLOG the shim's log of the live run; OUT
//                                          the recording. Prints the offset of the picture on
//                                          screen from the music heard.
//
// The sound is matched sample for sample: a null sink at the stream's own format passes the
// soundtrack through unchanged, so every stretch of the recording is found exactly in the decoded
// track. The picture is matched by its camera: the shim logs the camera each frame is drawn with,
// and the capture at a fixed rate of music logs the camera of every moment; the music time a live
// frame shows is where the capture's camera path passes nearest to the frame's camera. Its offset
// from the music heard as that frame reached the screen, frame by frame: the median is the
// figure, twice its standard error (1.25 sd / sqrt(n) for a median) its bound, the sd its jitter.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "platform/sound.h"

static double monotonicNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static int record(double seconds, const std::string& out) {
    pa_sample_spec format = {PA_SAMPLE_S16LE, SOUND_RATE, 2};
    pa_buffer_attr attr = {(uint32_t)-1, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1, 441 * 4};
    int error = 0;
    pa_simple* in = pa_simple_new(nullptr, "av_offset", PA_STREAM_RECORD, "out.monitor", "monitor", &format,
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
    long length;
    FileProblem problem;
    unsigned char* bytes = loadWholeFile(path.c_str(), &length, &problem);
    std::vector<int16_t> samples;
    if (bytes) samples.assign((const int16_t*)bytes, (const int16_t*)bytes + length / 2);
    free(bytes);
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
    long length;
    FileProblem problem;
    unsigned char* mp3 = loadWholeFile(trackPath.c_str(), &length, &problem);
    if (!mp3) return false;
    long trackFrames = 0;
    int error = 0;
    int16_t* track = soundDecodeMp3(mp3, (size_t)length, &trackFrames, &error);
    free(mp3);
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
    // The sink plays by the system's clock: the recording runs at the nominal rate, and only where
    // it starts is measured, by the median (the first readings of a new recording stream come in
    // a burst, their latency figures off by hundreds of ms).
    std::vector<double> start;
    for (size_t i = 0; i < x.size(); i++) start.push_back(y[i] - x[i] / SOUND_RATE);
    h->time = {median(start), 1.0 / SOUND_RATE};
    return true;
}

// The camera a frame shows (eye and target), as the shim logs it.
typedef std::array<double, 6> Camera;

static bool readCamera(FILE* f, double* time, Camera* c) {
    if (fscanf(f, "%lf", time) != 1) return false;
    for (double& v : *c)
        if (fscanf(f, "%lf", &v) != 1) return false;
    return true;
}

struct Track {
    std::vector<Camera> camera;  // the camera of captured frame first + i
    int first;
    double step;  // ms of music per captured frame
    double startMs() const { return first * step; }
    double endMs() const { return (first + (double)camera.size() - 1) * step; }
};

static double gap(const Camera& a, const Camera& b) {
    double d = 0;
    for (int i = 0; i < 6; i++) d += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(d);
}

static bool readTrack(const std::string& log, int first, int fps, Track* t) {
    t->first = first;
    t->step = 1000.0 / fps;
    FILE* f = fopen(log.c_str(), "r");
    double time;
    Camera c;
    while (f && readCamera(f, &time, &c)) t->camera.push_back(c);
    if (f) fclose(f);
    return t->camera.size() > 100;
}

// The music time (ms) within [lo, hi] whose camera is nearest to c: each step of the capture
// searched for the nearest point on the straight line between its two cameras. A camera cut (a
// step far longer than its neighbours) is no line. Sets *distance to how near.
static double whenShown(const Track& t, const Camera& c, double lo, double hi, double* distance) {
    double best = NAN;
    *distance = INFINITY;
    long from = std::max(0L, (long)std::floor(lo / t.step) - t.first);
    long to = std::min((long)t.camera.size() - 1, (long)std::ceil(hi / t.step) - t.first);
    for (long k = from; k < to; k++) {
        const Camera &a = t.camera[k], &b = t.camera[k + 1];
        double len2 = 0, dot = 0;
        for (int i = 0; i < 6; i++) {
            len2 += (b[i] - a[i]) * (b[i] - a[i]);
            dot += (c[i] - a[i]) * (b[i] - a[i]);
        }
        double before = k > 0 ? gap(t.camera[k - 1], a) : 0;
        double after = k + 2 < (long)t.camera.size() ? gap(b, t.camera[k + 2]) : 0;
        bool cut = std::sqrt(len2) > 20 * std::max(before, after) + 1e-9;
        double u = cut || len2 == 0 ? 0 : std::min(1.0, std::max(0.0, dot / len2));
        Camera p;
        for (int i = 0; i < 6; i++) p[i] = a[i] + u * (b[i] - a[i]);
        double d = gap(p, c);
        if (d < *distance) {
            *distance = d;
            best = (t.first + k + u) * t.step;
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
    Track track;
    if (!readTrack(gt, first, fps, &track)) {
        fprintf(stderr, "av_offset_tool: no cameras in %s\n", gt.c_str());
        return 1;
    }
    FILE* f = fopen(swapLog.c_str(), "r");
    double firstHeard = heard.time.a + heard.time.b * heard.recFrame.front();
    double lastHeard = heard.time.a + heard.time.b * heard.recFrame.back();
    double time, lastTime = NAN;
    Camera c;
    std::vector<double> ahead, frameTimes;
    int frames = 0;
    while (f && readCamera(f, &time, &c)) {
        if (!std::isnan(lastTime)) frameTimes.push_back((time - lastTime) * 1000);
        lastTime = time;
        if (time < firstHeard || time > lastHeard) continue;
        double ms = heardMs(heard, time);
        if (ms < track.startMs() + 300 || ms > track.endMs() - 300) continue;
        frames++;
        double distance;
        double shown = whenShown(track, c, ms - 300, ms + 300, &distance);
        // The same camera to a thousandth of a unit (the scene is some 60 units across).
        if (distance < 1e-3) ahead.push_back(shown - ms);
        if (getenv("AV_OFFSET_DUMP"))
            fprintf(stderr, "%.4f heard %.1f shown %.2f ahead %+.2f distance %.2g\n", time, ms, shown, shown - ms,
                    distance);
    }
    if (f) fclose(f);
    if (ahead.size() < 30) {
        fprintf(stderr, "av_offset_tool: only %zu of %d frames matched within the capture\n", ahead.size(), frames);
        return 1;
    }
    double sd = robustSd(ahead);
    printf("picture ahead of the sound: median %+.1f ms (+-%.1f), sd %.1f ms, %zu of %d frames matched, "
           "%.1f ms per frame\n",
           median(ahead), 2 * 1.25 * sd / std::sqrt((double)ahead.size()), sd, ahead.size(), frames,
           median(frameTimes));
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && !strcmp(argv[1], "record")) return record(atof(argv[2]), argv[3]);
    if (argc == 8 && !strcmp(argv[1], "analyse"))
        return analyse(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), argv[6], argv[7]);
    fprintf(stderr, "usage: av_offset_tool record SECONDS OUT | analyse TRACK GTLOG FIRST FPS SWAPLOG OUT\n");
    return 2;
}
