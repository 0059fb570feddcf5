// stills: renders the show off screen at chosen demo times into PNG or BMP files, and prints
// the soundtrack's band energies at those times. For authors checking a moment of the show
// without playing or capturing the whole of it.
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "audio/audio.h"
#include "demo/demo.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "postfx/postfx.h"
#include "render/glapi.h"
#include "render/render.h"
#include "shell/shell.h"
#include "texture/texture.h"

static const char* usage =
    "usage: stills [options] TIME...\n"
    "Renders the show at each demo TIME (in patterns, e.g. 9.75) and writes one picture per time.\n"
    "  --size WxH        picture size in pixels (default 1280x720)\n"
    "  --aspect A        monitor aspect 4:3, 16:10 or 16:9 (default 16:9); the picture is\n"
    "                    letterboxed to 16:9 as on such a monitor\n"
    "  --format F        png or bmp (default png)\n"
    "  --out DIR         folder for the pictures (default .); files are still_TIME.png\n"
    "  --data DIR        folder that holds data/ (default .)\n"
    "  --fps N           the capture rate (VELD_FPS) whose frames the stills match (default\n"
    "                    25); it matters only just after pattern 22, where the shell's last\n"
    "                    shape, from the last frame before it, still shows for a moment\n"
    "Each still is the picture a full run from the start shows at that time, whatever the\n"
    "other times and their order: the random tables are filled as that run fills them, and at\n"
    "the time of a capture frame (n x 1000 / N ms) the still and the frame are the same picture.\n"
    "The music is taken at the nearest millisecond.\n";

static int fail(const char* message) {
    fprintf(stderr, "stills: %s\n", message);
    return 2;
}

// Appends v as four bytes, most significant first, as PNG lengths, sizes and CRCs need; for
// example 1280 becomes 00 00 05 00.
static void put32(std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; k--) s.push_back((char)((v >> (8 * k)) & 255));
}

static void chunk(std::string& png, const char* type, const std::string& data) {
    // The length counts only the data, while the CRC below covers the four type letters plus the
    // data, which is why they are joined into body first.
    put32(png, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

// rgb is bottom-up, as GL reads it back.
static bool writePng(const char* path, int w, int h, const unsigned char* rgb) {
    std::string raw;
    // Each PNG row is one filter byte followed by 3*w colour bytes, so a 1280 wide picture takes
    // 3841 bytes per row.
    raw.reserve((size_t)(w * 3 + 1) * h);
    // Walks the rows from the last one up, turning GL's bottom-up order into the top-down order
    // PNG stores.
    for (int y = h - 1; y >= 0; y--) {
        // Filter type 0 stores the row unchanged, so no prediction step is needed.
        raw.push_back(0);
        raw.append((const char*)rgb + (size_t)y * w * 3, (size_t)w * 3);
    }
    // compressBound is zlib's worst case for this input; compress2 then lowers size to the bytes
    // it really wrote, and the resize trims the rest.
    uLongf size = compressBound((uLong)raw.size());
    std::string packed(size, '\0');
    if (compress2((Bytef*)&packed[0], &size, (const Bytef*)raw.data(), (uLong)raw.size(), 6) != Z_OK) return false;
    packed.resize(size);
    std::string header, png = "\x89PNG\r\n\x1a\n";
    put32(header, (uint32_t)w);
    put32(header, (uint32_t)h);
    // Bit depth 8 and colour type 2 (truecolour RGB) match the three bytes per pixel read back,
    // with default compression and filter methods and no interlacing.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose is checked too, because buffered bytes that fail to reach the disk show up only when
    // the file is closed.
    return fclose(f) == 0 && ok;
}

static bool writeBmp(const char* path, int w, int h, const unsigned char* rgb) {
    unsigned char header[54];
    bmpHeader(header, w, h);
    int row = bmpRowBytes(w);
    // The row buffer is zeroed once, so any bytes past 3*w that bmpRowBytes asks for stay zero on
    // every row.
    std::vector<unsigned char> line((size_t)row, 0);
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(header, 1, 54, f) == 54;
    // Rows go out in the order GL returned them, bottom-up, so unlike the PNG path no flip is
    // done; the loop stops at the first failed write.
    for (int y = 0; y < h && ok; y++) {
        for (int x = 0; x < w; x++) {
            const unsigned char* p = rgb + ((size_t)y * w + x) * 3;
            // Each pixel is written in B, G, R order, swapping the red and blue that GL returned.
            line[3 * x] = p[2], line[3 * x + 1] = p[1], line[3 * x + 2] = p[0];
        }
        ok = fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    return fclose(f) == 0 && ok;
}

// The band energies at a music position, from the decoded soundtrack, as the frame at that
// moment of a capture would see them.
static void bandsAt(const int16_t* pcm, long frames, int ms) {
    float spectrum[SOUND_SPECTRUM_SIZE];
    soundSpectrumAt(pcm, frames, soundMillisToFrame(ms), 0, spectrum);
    analyseSpectrum(spectrum);
}

int main(int argc, char** argv) {
    int width = 1280, height = 720, fps = 25;
    float aspect = 1.7777778f;
    std::string format = "png", out = ".", dataDir = ".";
    std::vector<float> times;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Consumes the option's argument by advancing i, so the main loop skips it; gives nullptr
        // when the option is the last word.
        auto value = [&](void) -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "-h" || a == "--help") {
            fputs(usage, stdout);
            return 0;
        } else if (a == "--size") {
            const char* v = value();
            if (!v || sscanf(v, "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
                width > 8192 || height > 8192)
                return fail("--size wants WxH, each 1 to 8192");
        } else if (a == "--aspect") {
            const char* v = value();
            if (v && !strcmp(v, "4:3")) aspect = 1.3333334f;
            else if (v && !strcmp(v, "16:10")) aspect = 1.6f;
            else if (v && !strcmp(v, "16:9")) aspect = 1.7777778f;
            else return fail("--aspect wants 4:3, 16:10 or 16:9");
        } else if (a == "--format") {
            const char* v = value();
            if (!v || (strcmp(v, "png") && strcmp(v, "bmp"))) return fail("--format wants png or bmp");
            format = v;
        } else if (a == "--out") {
            const char* v = value();
            if (!v) return fail("--out wants a folder");
            out = v;
        } else if (a == "--fps") {
            const char* v = value();
            char* end = nullptr;
            long n = v ? strtol(v, &end, 10) : 0;
            if (!v || *end || n < 1 || n > MAX_CAPTURE_FPS) return fail("--fps wants a whole number from 1 to 1000");
            fps = (int)n;
        } else if (a == "--data") {
            const char* v = value();
            if (!v) return fail("--data wants a folder");
            dataDir = v;
        } else {
            // Any other word must be a whole number text; the empty check is needed because strtof
            // on "" leaves end at the terminator and would pass. Negative times are accepted here.
            char* end = nullptr;
            float t = strtof(a.c_str(), &end);
            if (a.empty() || *end) {
                fputs(usage, stderr);
                return fail(("not a demo time: " + a).c_str());
            }
            times.push_back(t);
        }
    }
    // With no times there is nothing to render, so the usage is shown and the exit status is 2, as
    // from fail.
    if (times.empty()) {
        fputs(usage, stderr);
        return 2;
    }
    // Made absolute before the data folder becomes the working folder, by the system's own rules
    // (a path with a drive letter is already absolute on Windows).
    std::error_code pathError;
    std::filesystem::path outPath = std::filesystem::absolute(out, pathError);
    std::string outDir = pathError ? out : outPath.string();
    // Found out before the minutes of loading and rendering, not after.
    if (access(outDir.c_str(), W_OK) != 0) return fail(("cannot write into " + outDir + ": " + strerror(errno)).c_str());
    // From here on all relative paths, such as "data" below, resolve inside the data folder.
    if (chdir(dataDir.c_str()) != 0) return fail(("cannot enter " + dataDir + ": " + strerror(errno)).c_str());

    displaySettings.width = width;
    displaySettings.height = height;
    displaySettings.fullscreen = 0;
    displaySettings.antiAlias = 0;
    setDisplayAspect(aspect);
    // No window on any screen: stills are made the same way on a desktop and on a server.
    putenv((char*)"SDL_VIDEODRIVER=offscreen");
    if (!platformInitVideo()) return fail(platformError());
    GlFormat glFormat = {24, 8, 16, 0};
    PlatformWindow* window = platformCreateWindow("VELD stills", 0, 0, width, height, &glFormat);
    if (!window || !platformCreateContext(window)) return fail(platformError());
    // GL functions are looked up only once a context exists, since they are resolved through the
    // platform's lookup.
    loadAllEntryPoints(platformGetProcAddress);

    loadShowWithoutMusic("data");

    long frames = 0;
    int error = 0;
    std::string soundtrack = std::string("data/") + SOUNDTRACK_FILE;
    int length = fileSize(soundtrack.c_str());
    unsigned char* mp3 = readWholeFile(soundtrack.c_str());
    // Static: the sound is used until the process ends, and stays reachable till then.
    static int16_t* pcm = soundDecodeMp3(mp3, (size_t)length, &frames, &error);
    free(mp3);
    if (!pcm) return fail((soundtrack + " could not be decoded").c_str());

    // Three bytes per pixel with no row padding, matching the pack alignment set below; 1280x720
    // takes 2,764,800 bytes.
    std::vector<unsigned char> pixels((size_t)width * height * 3);
    for (float t : times) {
        // The nearest millisecond: a capture frame's own time maps back to its millisecond.
        int ms = (int)lround(patternsToMillis(t));
        // Negative times would give a negative millisecond, so they are clamped to the start of
        // the music.
        bandsAt(pcm, frames, ms < 0 ? 0 : ms);
        // Called before each draw, so, as the usage describes, each still does not depend on which
        // times came before it or in what order.
        beginRunAt(t, fps);
        drawFrame(t);
        // Alignment 1 keeps rows tightly packed; with the default of 4 a 1001 pixel row of 3003
        // bytes would be padded to 3004 and overrun the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The frame is read straight from the back buffer it was drawn into, with no buffer swap
        // in between.
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        char name[64];
        // Width 7 with three decimals gives sortable names: 9.75 becomes still_009.750.png.
        snprintf(name, sizeof name, "still_%07.3f.%s", t, format.c_str());
        std::string path = outDir + "/" + name;
        bool ok = format == "png" ? writePng(path.c_str(), width, height, pixels.data())
                                  : writeBmp(path.c_str(), width, height, pixels.data());
        // errno here comes from whichever file call failed inside the writer.
        if (!ok) return fail(("cannot write " + path + ": " + strerror(errno)).c_str());
        // One line per still: the time, the four band energies from bandsAt's analysis, and where
        // the picture went.
        printf("%8.3f  bands %6.2f %6.2f %6.2f %6.2f  %s\n", t, bandEnergy[0], bandEnergy[1], bandEnergy[2],
               bandEnergy[3], path.c_str());
        // Flushed per still so progress shows at once even when stdout is a pipe or file.
        fflush(stdout);
    }
    return 0;
}
