// Generates the show's three photographs from fixed seeds and writes them as colour baseline
// JPEG files: data/eye_env.jpg, data/bg.jpg and data/pallero1.jpg.
//   make_photos [output folder]      (default: data)
// Every run writes the same bytes, so the committed files can be re-made and compared.
//
// Sizes, all powers of two so the loader's canvas wastes nothing:
// - eye_env.jpg 256x256: a sphere map seen on boxes a few dozen pixels wide; 256 keeps the
//   horizon and the lights sharp on the largest boxes without costing load time.
// - bg.jpg 2048x1024: an equirectangular panorama drawn with nearest filtering on a sphere
//   around the camera; a 90-degree view shows 512 texels across, so larger blocks would show
//   as stair-steps once the outline pass traces them.
// - pallero1.jpg 128x128: one soft glow for small additive sprites; enough for a smooth
//   falloff at any size a sprite reaches on screen.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/core.h"

static const double PI = 3.14159265358979323846;

struct Image {
    int width, height;
    std::vector<float> rgb;  // linear 0..1 per channel, row 0 at the top
    float* at(int x, int y) { return &rgb[((size_t)y * width + x) * 3]; }
};

static Image makeImage(int w, int h) { return Image{w, h, std::vector<float>((size_t)w * h * 3, 0.0f)}; }

// ---- deterministic noise ----
static uint32_t hash3(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed ^ (uint32_t)x * 0x8da6b343u ^ (uint32_t)y * 0xd8163841u ^ (uint32_t)z * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

static double lattice(int x, int y, int z, uint32_t seed) { return (hash3(x, y, z, seed) & 0xFFFFFF) / 16777215.0; }

static double smooth(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Value noise in 3D, 0..1. Sampling on the sphere's own directions keeps the panorama free
// of seams and of pinching at the poles.
static double noise3(double x, double y, double z, uint32_t seed) {
    int ix = (int)std::floor(x), iy = (int)std::floor(y), iz = (int)std::floor(z);
    double fx = smooth(x - ix), fy = smooth(y - iy), fz = smooth(z - iz);
    double v[2][2][2];
    for (int a = 0; a < 2; a++)
        for (int b = 0; b < 2; b++)
            for (int c = 0; c < 2; c++) v[a][b][c] = lattice(ix + a, iy + b, iz + c, seed);
    auto lerp = [](double p, double q, double t) { return p + (q - p) * t; };
    double x00 = lerp(v[0][0][0], v[1][0][0], fx), x10 = lerp(v[0][1][0], v[1][1][0], fx);
    double x01 = lerp(v[0][0][1], v[1][0][1], fx), x11 = lerp(v[0][1][1], v[1][1][1], fx);
    return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

static double fbm(double x, double y, double z, int octaves, uint32_t seed) {
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; i++) {
        sum += amplitude * noise3(x, y, z, seed + i * 101);
        norm += amplitude;
        x *= 2.03;
        y *= 2.03;
        z *= 2.03;
        amplitude *= 0.5;
    }
    return sum / norm;
}

static double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
static double smoothstep(double a, double b, double v) {
    double t = clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// ---- eye_env.jpg: the world reflected in a polished ball ----
// A studio sky: bright zenith, a sharp bright horizon, a dark floor, two soft lights and a row
// of light panels, so reflections read as polished metal from every side.
static void environmentColour(double dx, double dy, double dz, float out[3]) {
    double r, g, b;
    if (dy >= 0) {
        double t = std::pow(dy, 0.6);
        r = 0.80 + (0.55 - 0.80) * t;
        g = 0.86 + (0.70 - 0.86) * t;
        b = 0.95 + (0.98 - 0.95) * t;
        double glow = std::exp(-dy * 18.0);  // the bright band just above the horizon
        r += 0.20 * glow;
        g += 0.18 * glow;
        b += 0.12 * glow;
    } else {
        double t = std::pow(-dy, 0.5);
        r = 0.20 - 0.16 * t;
        g = 0.17 - 0.14 * t;
        b = 0.15 - 0.12 * t;
    }
    struct Light {
        double x, y, z, size, strength;
    } lights[] = {{0.5, 0.7, 0.5, 0.012, 1.6}, {-0.7, 0.35, -0.3, 0.03, 0.9}, {0.0, 0.9, -0.45, 0.08, 0.5}};
    for (const Light& l : lights) {
        double n = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
        double c = (dx * l.x + dy * l.y + dz * l.z) / n;
        double e = std::exp((c - 1.0) / l.size) * l.strength;
        r += e;
        g += e * 0.97;
        b += e * 0.9;
    }
    // light panels around the horizon: vertical strips between 5 and 35 degrees up
    double azimuth = std::atan2(dz, dx);
    double elevation = std::asin(std::max(-1.0, std::min(1.0, dy)));
    if (elevation > 0.09 && elevation < 0.6) {
        double strip = 0.5 + 0.5 * std::cos(azimuth * 6.0);
        double panel = smoothstep(0.90, 0.97, strip) * smoothstep(0.09, 0.14, elevation) *
                       (1.0 - smoothstep(0.52, 0.6, elevation));
        r += 0.5 * panel;
        g += 0.5 * panel;
        b += 0.5 * panel;
    }
    out[0] = (float)r;
    out[1] = (float)g;
    out[2] = (float)b;
}

static Image makeEnvironment() {
    const int size = 256;
    Image img = makeImage(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Sphere-map coordinates: s to the right, t upwards (row 0 is the top of the file,
            // texture row 0, so t grows with y here).
            double u = (x + 0.5) / size * 2 - 1, v = (y + 0.5) / size * 2 - 1;
            double rr = u * u + v * v;
            if (rr > 1) rr = 1;  // outside the disc: the rim's colour, so filtering never darkens
            double nz = std::sqrt(1 - rr);
            double len = std::sqrt(u * u + v * v + nz * nz);
            double nx = u / len, ny = v / len, nzz = nz / len;
            // reflect the view direction (0, 0, -1) about the normal
            double dx = 2 * nzz * nx, dy = 2 * nzz * ny, dz = 2 * nzz * nzz - 1;
            environmentColour(dx, dy, dz, img.at(x, y));
        }
    return img;
}

// ---- bg.jpg: a dark nebula panorama with stars ----
static Image makeBackground() {
    const int w = 2048, h = 1024;
    Image img = makeImage(w, h);
    for (int y = 0; y < h; y++) {
        double phi = (y + 0.5) / h * PI;  // row 0: the north pole, as the sphere maps it
        for (int x = 0; x < w; x++) {
            double theta = (x + 0.5) / w * 2 * PI;
            double px = std::sin(theta) * std::sin(phi), py = std::cos(phi), pz = std::sin(phi) * std::cos(theta);
            // domain warp for wispy, flowing structure
            double wx = fbm(px * 1.5 + 7.1, py * 1.5, pz * 1.5, 4, 11) - 0.5;
            double wy = fbm(px * 1.5, py * 1.5 + 3.3, pz * 1.5, 4, 23) - 0.5;
            double wz = fbm(px * 1.5, py * 1.5, pz * 1.5 + 5.7, 4, 37) - 0.5;
            double qx = px * 2.2 + wx * 1.6, qy = py * 2.2 + wy * 1.6, qz = pz * 2.2 + wz * 1.6;
            double cloud = fbm(qx, qy, qz, 6, 101);
            double detail = fbm(qx * 3.0, qy * 3.0, qz * 3.0, 5, 202);
            double density = smoothstep(0.42, 0.78, cloud) * (0.55 + 0.45 * detail);
            // bright ridges along the cloud's edges give the outline pass lines to trace
            double ridge = 1.0 - std::fabs(2.0 * fbm(qx * 1.7, qy * 1.7, qz * 1.7, 5, 303) - 1.0);
            ridge = std::pow(ridge, 10.0) * smoothstep(0.35, 0.6, cloud);
            double hue = fbm(px * 0.9 + 1.3, py * 0.9, pz * 0.9, 3, 404);
            // deep blue base, purple and teal clouds, warm ridges
            double r = 0.012 + density * (0.28 * hue + 0.10) + ridge * 0.55;
            double g = 0.014 + density * (0.10 + 0.16 * (1 - hue)) + ridge * 0.38;
            double b = 0.035 + density * (0.32 + 0.10 * (1 - hue)) + ridge * 0.30;
            float* out = img.at(x, y);
            out[0] = (float)r;
            out[1] = (float)g;
            out[2] = (float)b;
        }
    }
    // stars: fixed sequence, denser where there is no cloud
    uint32_t state = 1776291;
    auto next = [&state]() {
        state = state * 69069u + 1u;
        return (state >> 8) / 16777216.0;
    };
    for (int i = 0; i < 6000; i++) {
        int x = (int)(next() * w), y = (int)(next() * h);
        double brightness = std::pow(next(), 3.0) * 0.9 + 0.1;
        // near the poles a row is shorter on the sphere: thin the stars there
        if (next() > std::sin((y + 0.5) / h * PI)) continue;
        double tint = next();
        float c[3] = {(float)(brightness * (0.85 + 0.15 * tint)), (float)(brightness * 0.9),
                      (float)(brightness * (1.0 - 0.15 * tint))};
        int radius = brightness > 0.6 ? 1 : 0;
        for (int dy = -radius; dy <= radius; dy++)
            for (int dx = -radius; dx <= radius; dx++) {
                int sx = (x + dx + w) % w, sy = y + dy;
                if (sy < 0 || sy >= h) continue;
                float fall = (dx || dy) ? 0.35f : 1.0f;
                float* out = img.at(sx, sy);
                for (int k = 0; k < 3; k++) out[k] = std::max(out[k], c[k] * fall);
            }
    }
    return img;
}

// ---- pallero1.jpg: a soft round glow on black ----
static Image makeSprite() {
    const int size = 128;
    Image img = makeImage(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            double u = (x + 0.5) / size * 2 - 1, v = (y + 0.5) / size * 2 - 1;
            double r = std::sqrt(u * u + v * v);
            // a bright core in a wide halo, reaching exact black before the square's edge so
            // additive sprites show no corners
            double halo = std::exp(-r * r * 9.0), core = std::exp(-r * r * 60.0);
            double edge = 1.0 - smoothstep(0.75, 0.98, r);
            double i = (0.75 * halo + 0.45 * core) * edge;
            float* out = img.at(x, y);
            out[0] = (float)(i * 1.0);
            out[1] = (float)(i * 0.97);
            out[2] = (float)(i * 0.92);
        }
    return img;
}

static int writeJpeg(const Image& img, const std::string& path, int quality) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "make_photos: cannot write %s\n", path.c_str());
        return 0;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = img.width;
    info.image_height = img.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);  // baseline, YCbCr 4:2:0
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row((size_t)img.width * 3);
    while (info.next_scanline < info.image_height) {
        const float* in = &img.rgb[(size_t)info.next_scanline * img.width * 3];
        for (size_t i = 0; i < row.size(); i++) {
            // gamma 2.2 on the way out: the images are built in linear light
            double v = std::pow(clamp01(in[i]), 1.0 / 2.2);
            row[i] = (JSAMPLE)std::lround(v * 255.0);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    int ok = !ferror(f);
    if (fclose(f) != 0) ok = 0;
    if (!ok) fprintf(stderr, "make_photos: error writing %s\n", path.c_str());
    else printf("%s %dx%d\n", path.c_str(), img.width, img.height);
    return ok;
}

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "data";
    int ok = writeJpeg(makeEnvironment(), folder + "/" + ENVIRONMENT_PHOTO_FILE, 92);
    ok &= writeJpeg(makeBackground(), folder + "/" + BACKGROUND_PHOTO_FILE, 90);
    ok &= writeJpeg(makeSprite(), folder + "/" + SPRITE_PHOTO_FILE, 95);
    return ok ? 0 : 1;
}
