// Program shell, the top layer: the entry point's pieces, the start-up order, the main loop and
// its keys, the setup dialog's logic, the window set-up and capture mode.
#pragma once

struct WindowMessage;
struct PlatformWindow;
struct PlatformMode;
typedef void (*WindowProcedure)(const WindowMessage* message);

// 1 in capture mode ("veld dw"); set once by the entry point.
extern int captureMode;

// The process's arguments after its name, joined by single blanks, into tail (cut to size).
void commandTail(int argc, char** argv, char* tail, int size);
// 1 only for a tail of exactly "dw": capture mode.
int isCaptureTail(const char* tail);
extern const char* usageText;  // what --help prints: src/shell/usage.txt, compiled in

void startDemo();    // setupDisplay, loadShow, the pause, the music
void runMainLoop();  // one message or one frame per turn until quitRequested
void shutDown();
void closeWindow();  // puts the desktop back; safe at any time, any number of times

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

// Start-up in the halves startDemo runs in this order. Tools, tests and benchmarks make a GL
// context of their own, off screen and of any size, where the program has the dialog and its
// display mode's window: they start at loadShow (or loadShowWithoutMusic).
void setupDisplay();  // the dialog, the first window and its checks, the final window
// The GL set-up (the render-target stack, the alpha check, the console textures and the white
// texture), then everything the show draws, behind the progress bar; the photographs come from
// dataFolder.
void loadShow(const char* dataFolder);
// loadShow for a show drawn at chosen times without the pause and the music: loading is over,
// and demo times and music positions convert at the soundtrack's tempo.
void loadShowWithoutMusic(const char* dataFolder);
void windowProc(const WindowMessage* message);

// What a key does to the clock. now is asked only when the key needs the demo time, which is
// only while the show runs.
struct KeyEffect {
    float freezeTime;
    int seek;  // 1: seek to seekTo (patterns)
    float seekTo;
    int quit;
};
KeyEffect keyEffect(int key, float freezeTime, float (*now)());

// ---- setup dialog ----
// A mode is offered when it has more than 31 bits per pixel and, unless widened, a size from
// 640 x 360 to 1920 x 1200, or off screen (no desktop) up to 3840 x 2160.
int modeIsListed(const PlatformMode* mode, int widened, int offscreen);
// Runs the dialog (or answers it from VELD_SETUP); 1 for Run with displaySettings filled.
int runSetupDialog();
// The listed modes' numbers into modeNumbers (at most capacity); returns how many.
int listDisplayModes(int* modeNumbers, int capacity);
// Fills the Run fields of displaySettings from a VELD_SETUP value; a bad token is fatal.
void applySetupAnswer(const char* text, const int* modeNumbers, int count);

// ---- window and GL context ----
PlatformWindow* openWindow(int fullscreen, int depthBits, const char* caption, int x, int y,
                           WindowProcedure procedure);
int reopenWindowARB(int fullscreen, int depthBits, const char* caption, int x, int y,
                    WindowProcedure procedure, int multisample);
// The final window for the display settings as the checks left them; failing is fatal, with the
// text for what failed.
void openFinalWindow();
void checkAlphaBits();

// ---- capture mode ----
// What a capture renders: frames of fps frames per second of music (frame n shows
// n x 1000 / fps ms), from first to last, both included; last -1 until beginCapture: to the end.
struct CaptureSettings {
    int fps, first, last;
};
enum { MAX_CAPTURE_FPS = 1000 };  // beyond it two frames would show the same millisecond
extern CaptureSettings captureSettings;
extern int captureFrame;     // the frame the next capture step shows
extern int screenshotIndex;  // the number of the next file
// From VELD_FPS (default 25) and VELD_FRAMES ("FIRST-LAST"); a value that is not accepted is
// fatal and says what is.
void readCaptureSettings();
// How many frames a capture at fps takes of a soundtrack lengthMs long.
int captureFrameCount(int lengthMs, int fps);
// After the music has started: holds the sound still, checks the range against the soundtrack
// (fatal beyond it) and sets up the show as a run from the start leaves it at the first frame.
void beginCapture();
// The capture step of a frame: moves the soundtrack to the position of captureFrame, counts the
// frame and returns its demo time. Ends the show after the last frame of the range.
float captureStep();
void writeScreenshot();
// The 54-byte header of a 24-bit bottom-up BMP whose rows are padded to 4 bytes.
void bmpHeader(unsigned char header[54], int width, int height);
int bmpRowBytes(int width);
