// The process around the show: SIGTERM, SIGINT and SIGHUP, each a normal end of the show.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/local.h"
#include "platform/platform.h"

static struct {
    volatile sig_atomic_t signal;  // a stop signal arrived and was not yet taken
    int pipe[2];  // written by the signal handler: wakes whoever waits in poll (the dialog)
} stop = {0, {-1, -1}};

static void onStopSignal(int) {
    int saved = errno;
    stop.signal = 1;
    if (stop.pipe[1] >= 0 && write(stop.pipe[1], "", 1) < 0) {
        // Full: enough wake-ups are already waiting.
    }
    errno = saved;
}

void platformInitProcess() {
    if (stop.pipe[0] >= 0) return;
    // SDL would catch only SIGINT and SIGTERM, and only once its video runs: ours cover the
    // setup dialog and SIGHUP (a closed terminal) too, so that every stop is a normal end that
    // puts the desktop back.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (pipe2(stop.pipe, O_CLOEXEC | O_NONBLOCK) != 0) stop.pipe[0] = stop.pipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Ignored by whoever started us (nohup, a background job of a script): it stays so.
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int platformStopSignalFd() { return stop.pipe[0]; }

int platformTakeStopSignal() {
    if (!stop.signal) return 0;
    stop.signal = 0;
    char drain[64];
    while (stop.pipe[0] >= 0 && read(stop.pipe[0], drain, sizeof drain) > 0) {
    }
    return 1;
}
