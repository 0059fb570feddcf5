// The operating-system part of the test support on Linux (and any POSIX system).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "veldtest.h"

// The final 1 makes setenv overwrite an existing value.
void setEnv(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

void unsetEnv(const std::string& name) { unsetenv(name.c_str()); }

// Also true for a folder, since F_OK checks only existence.
bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Fails when the path already exists, as the header promises.
bool makeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

// A path longer than the buffer makes getcwd fail, giving an empty string.
std::string currentDir() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
}

bool changeDir(const std::string& path) { return chdir(path.c_str()) == 0; }

const bool FOLDERS_OPEN_FOR_READING = true;

const bool CHILD_GL_DRIVER_READS_ENVIRONMENT = true;

// If getrlimit fails, nothing is changed and works stays false.
FileSizeLimit::FileSizeLimit(long bytes) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    savedCurrent = limit.rlim_cur;
    savedMaximum = limit.rlim_max;
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft
    // one back without privileges.
    limit.rlim_cur = (rlim_t)bytes;
    // Past the limit the system sends SIGXFSZ, which would end the test; ignored, the write
    // fails with EFBIG as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    works = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The signal goes back to its default even when the limit was never set.
FileSizeLimit::~FileSizeLimit() {
    struct rlimit limit;
    limit.rlim_cur = (rlim_t)savedCurrent;
    limit.rlim_max = (rlim_t)savedMaximum;
    if (works) setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
}

// mkdtemp replaces the six X characters in place and creates the folder; that filled-in name
// becomes path.
TempDir::TempDir() {
    char tmpl[] = "/tmp/veldtest.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
}

TempDir::~TempDir() {
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path.c_str());
}

// outName and errName are templates that mkstemp fills in; the destructor unlinks the files under
// those names.
struct ChildProcess::State {
    pid_t pid = -1;
    int outFd = -1, errFd = -1;
    char outName[32] = "/tmp/veldout.XXXXXX", errName[32] = "/tmp/velderr.XXXXXX";
    bool ended = false;
    int status = 0;  // waitpid's, once ended
};

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& cwd)
    : state(new State) {
    // Output goes to files so a chatty child never blocks on a full pipe.
    State& s = *state;
    s.outFd = mkstemp(s.outName);
    s.errFd = mkstemp(s.errName);
    if (s.outFd < 0 || s.errFd < 0) throw std::runtime_error("mkstemp failed");
    // The child inherits outFd and errFd and shares their file offsets with the parent, which is
    // why drain rewinds before reading.
    s.pid = fork();
    if (s.pid < 0) throw std::runtime_error("fork failed");
    if (s.pid == 0) {
        // Exit codes 126 (folder not entered) and 127 (exec failed) follow the shell's convention
        // for commands that could not run.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        dup2(s.outFd, 1);
        dup2(s.errFd, 2);
        int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, 0);
        // "NAME=" (nothing after the '=') unsets NAME; any other entry sets it.
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (eq + 1 == e.size()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path to the program.
        execv(args[0], args.data());
        _exit(127);
    }
}

// A child still running is killed and reaped here so it never becomes a zombie; the output files
// are then closed and removed.
ChildProcess::~ChildProcess() {
    State& s = *state;
    if (s.pid > 0 && !s.ended) {
        kill(s.pid, SIGKILL);
        waitpid(s.pid, &s.status, 0);
    }
    if (s.outFd >= 0) close(s.outFd);
    if (s.errFd >= 0) close(s.errFd);
    unlink(s.outName);
    unlink(s.errName);
}

bool ChildProcess::running() {
    State& s = *state;
    // The WNOHANG poll reaps at most once: after the child has ended, its status stays in s.status
    // and waitpid is not called again.
    if (!s.ended && waitpid(s.pid, &s.status, WNOHANG) == s.pid) s.ended = true;
    return !s.ended;
}

// Returns false for a child that has already ended.
bool ChildProcess::requestTermination() { return running() && kill(state->pid, SIGTERM) == 0; }

static std::string drain(int fd) {
    std::string s;
    char buf[65536];
    ssize_t n;
    // Rewinds, because the child's writes left the shared offset at the end of the file.
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
    return s;
}

// Polls every 20 ms; past the timeout it sends SIGKILL and reaps, so the status becomes 128 + 9 =
// 137.
ProcessResult ChildProcess::wait(double timeoutSeconds) {
    State& s = *state;
    auto start = std::chrono::steady_clock::now();
    while (running()) {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > timeoutSeconds) {
            kill(s.pid, SIGKILL);
            waitpid(s.pid, &s.status, 0);
            s.ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ProcessResult r;
    // For example, exit(3) gives status 3 and signal 0, while death by SIGTERM (15) gives status
    // 143 and signal 15.
    r.status = WIFEXITED(s.status) ? WEXITSTATUS(s.status) : 128 + WTERMSIG(s.status);
    r.signal = WIFSIGNALED(s.status) ? WTERMSIG(s.status) : 0;
    r.out = drain(s.outFd);
    r.err = drain(s.errFd);
    return r;
}
