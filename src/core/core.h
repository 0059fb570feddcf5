// Core utilities, the bottom layer that every other folder may use: the fatal path and warnings,
// reading data files, the shared random generator, scalar helpers, vector maths and the scratch
// allocator. Everything here is plain global state used from the main thread only (loadWholeFile
// touches none).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The program's circle constant. It differs from pi in the sixth decimal; every angle the
// program forms uses it, so content depends on this exact value.
#define VELD_PI 3.141582653589793

// ---- errors and warnings ----
// A fatal error writes one line "VELD: text" on stderr, hands the text to messageHook (the box),
// runs errorShutdownHook once (a failure inside it does not loop back) and exits with status 1.
// With FUCK_VELD set it returns and the caller goes on as if the step had succeeded.
void fatalError(const char* message);
void fatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* message);
void warningf(const char* format, ...) __attribute__((format(printf, 1, 2)));

enum { MESSAGE_ERROR = 0, MESSAGE_WARNING = 1 };
// Shows the message to the viewer. The shell installs the platform's message box; tests install
// a recorder; null (tools, benchmarks) leaves the stderr line alone.
extern void (*messageHook)(int kind, const char* text);
// Puts the desktop back (context, window, cursor, display mode); the shell installs it.
extern void (*errorShutdownHook)();
// A line on stderr that is rewritten in place (the capture's progress). A message ends it
// first, so that every "VELD: " line starts a line of its own.
void showStatusLine(const char* text);
void endStatusLine();  // with a line break, when a status line is open

// ---- data files ----
// A file that cannot be opened (or read whole) is a fatal error naming it.
unsigned char* readWholeFile(const char* path);  // malloc'ed, exactly the file's bytes
int fileSize(const char* path);
FILE* openFileForReading(const char* path);      // binary; the caller closes it
// Why a file could not be used: "error opening file" or "error reading file", and where it is
// known, why (e.g. "a folder, not a file"); reported with the path by fatalFileProblem.
struct FileProblem {
    const char* what;
    const char* why;
};
// The same whole-file read for any thread, never fatal: null with *problem set.
unsigned char* loadWholeFile(const char* path, long* length, FileProblem* problem);
void fatalFileProblem(const char* path, FileProblem problem);

// ---- the data folder ----
// The folders looked at for the soundtrack and the photographs, in order, and the first that
// exists. named (VELD_DATA) is the only one when given. Otherwise: data in the current folder,
// then, when the executable's folder exeDir is known, exeDir/data and share/games/veld/data
// beside exeDir (an install's layout, wherever its prefix is). Returns 1 when one exists.
struct DataSearch {
    char folder[1024];
    char tried[3][1024];
    int triedCount;
};
int findDataFolder(const char* named, const char* exeDir, DataSearch* search);
// The files of the data folder, which holds these and nothing else. The install, the Windows
// archive and the scripts take the whole folder; a unit test holds it and this list together.
constexpr const char* SOUNDTRACK_FILE = "Vorlane.mp3";
constexpr const char* ENVIRONMENT_PHOTO_FILE = "eye_env.jpg";  // reflected by the boxes
constexpr const char* BACKGROUND_PHOTO_FILE = "bg.jpg";        // the sphere around the scene
constexpr const char* SPRITE_PHOTO_FILE = "pallero1.jpg";      // the glow of each star
constexpr const char* DATA_FILES[] = {SOUNDTRACK_FILE, ENVIRONMENT_PHOTO_FILE, BACKGROUND_PHOTO_FILE,
                                      SPRITE_PHOTO_FILE};

// ---- random numbers and scalar maths ----
extern uint32_t randomSeed;   // content generators assign fixed values; nothing else resets it

int randomInt();              // 0..32767, the top 15 bits of the new state
float randomFloat();          // 0 .. ~1.000466
float easeCos(float x);       // clamped cosine ramp, 0 below 0, 1 above 1
float sinTurns(float x);      // table sine of an angle in turns
int nextPowerOfTwo(int n);    // 2..65536 for 2 <= n <= 65536, else 0

// ---- vector maths ----
struct Vec3 {
    float x, y, z;
};
struct Color4 {
    float r, g, b, a;
};

Vec3 vec3Lerp(const Vec3* a, const Vec3* b, float t);
Vec3 vec3Add(const Vec3* a, const Vec3* b);
Vec3 vec3Sub(const Vec3* a, const Vec3* b);
Vec3 vec3Mul(const Vec3* a, const Vec3* b);
// Products and sums in float.
float vec3Dot(const Vec3* a, const Vec3* b);
Vec3 vec3Cross(const Vec3* a, const Vec3* b);
// Lengths are summed in double and rounded to float once: the shapes, normals and depth keys
// built from them depend on exactly these roundings.
double vec3LengthSquared(const Vec3* v);
float vec3Length(const Vec3* v);
float vec3InverseLength(const Vec3* v);  // infinite for a zero vector
void vec3Normalise(Vec3* v);             // NaN for a zero vector: callers that can meet one check
void triangleNormal(const Vec3* p0, const Vec3* p1, const Vec3* p2, Vec3* out);

// ---- records ----
// Textures, meshes and render targets are never freed: they live until the process ends. Each
// comes from here, zeroed, and stays reachable from one chain for the whole run, so that a leak
// checker tells them from memory that was really lost.
void* newRecord(size_t size);

// ---- scratch allocator ----
enum { TEMP_ARENA_SIZE = 33554432 };
extern unsigned char tempArena[TEMP_ARENA_SIZE];
extern unsigned char* tempTop;

void* tempmalloc(size_t size);   // 16-byte aligned; tempmalloc(0) is a mark
void tmpfree(void* address);     // releases address and everything allocated after it
