// The operating-system part of the test support on Windows.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "veldtest.h"

void setEnv(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

// An empty value is how the C library removes a variable.
void unsetEnv(const std::string& name) { _putenv_s(name.c_str(), ""); }

bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool makeDir(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

std::string currentDir() {
    char cwd[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    return n > 0 && n < sizeof cwd ? std::string(cwd, n) : "";
}

bool changeDir(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

bool makeNamedPipe(const std::string&) { return false; }

const bool CHILD_GL_DRIVER_READS_ENVIRONMENT = false;

// Windows limits no file's size per process; only a real full disk would do.
FileSizeLimit::FileSizeLimit(long) {}
FileSizeLimit::~FileSizeLimit() {}

TempDir::TempDir() {
    char base[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathA failed");
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; attempt++) {
        char name[64];
        snprintf(name, sizeof name, "veldtest.%lu.%u", (unsigned long)GetCurrentProcessId(), counter++);
        std::string candidate = std::string(base) + name;
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("could not make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) fprintf(stderr, "could not remove %s: %s\n", path.c_str(), error.message().c_str());
}

// ---- child processes ----

// The command line that the child's C library splits back into exactly these arguments.
static void appendArgument(std::string& line, const std::string& arg) {
    if (!line.empty()) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    for (size_t i = 0;; i++) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == '\\') {
            i++;
            backslashes++;
        }
        if (i == arg.size()) {
            line.append(backslashes * 2, '\\');  // the closing quote must stay a quote
            break;
        }
        if (arg[i] == '"') {
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        line += arg[i];
    }
    line += '"';
}

// Names of the environment compare without case on Windows. Entries such as "=C:=C:\dir" (the
// current folder of each drive) have their name after the leading '='.
static std::string variableName(const std::string& entry) {
    size_t eq = entry.find('=', 1);
    return entry.substr(0, eq);
}

static bool sameName(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

// The current environment with the overrides applied, as CreateProcess wants it: sorted by name
// without case, each entry NUL-terminated, one more NUL at the end.
static std::string environmentBlock(const std::vector<std::string>& overrides) {
    std::vector<std::string> entries;
    if (char* block = GetEnvironmentStringsA()) {
        for (const char* p = block; *p; p += strlen(p) + 1) entries.push_back(p);
        FreeEnvironmentStringsA(block);
    }
    for (const std::string& o : overrides) {
        std::string name = variableName(o);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::string& e) { return sameName(variableName(e), name); }),
                      entries.end());
        if (o.size() > name.size() + 1) entries.push_back(o);  // "NAME=" only removes
    }
    std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        return _stricmp(variableName(a).c_str(), variableName(b).c_str()) < 0;
    });
    std::string block;
    for (const std::string& e : entries) block += e + '\0';
    block += '\0';
    if (entries.empty()) block += '\0';
    return block;
}

struct ChildProcess::State {
    PROCESS_INFORMATION info = {};
    HANDLE outRead = nullptr, errRead = nullptr;
    std::thread outReader, errReader;
    std::string out, err;
    bool ended = false;
};

// A reader per pipe: a child filling one pipe while nobody empties it would wait forever.
static void readAll(HANDLE pipe, std::string* into) {
    char buf[65536];
    DWORD n;
    while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) into->append(buf, n);
}

static void throwLastError(const char* what) {
    throw std::runtime_error(std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")");
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& cwd)
    : state(new State) {
    State& s = *state;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outWrite = nullptr, errWrite = nullptr;
    if (!CreatePipe(&s.outRead, &outWrite, &inherit, 0) || !CreatePipe(&s.errRead, &errWrite, &inherit, 0))
        throwLastError("CreatePipe");
    SetHandleInformation(s.outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(s.errRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);

    std::string commandLine;
    for (const std::string& a : argv) appendArgument(commandLine, a);
    std::string block = environmentBlock(env);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    BOOL started = FALSE;
    DWORD error = 0;
    // Under wine a start now and then fails with ERROR_INTERNAL_ERROR while the previous child
    // is still being torn down; a moment later the same start succeeds.
    for (int attempt = 0; attempt < 3; attempt++) {
        if (attempt > 0) Sleep(500);
        started = CreateProcessA(argv.at(0).c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, &block[0],
                                 cwd.empty() ? nullptr : cwd.c_str(), &startup, &s.info);
        error = GetLastError();
        if (started || error != ERROR_INTERNAL_ERROR) break;
    }
    // Only the child holds the writing ends now: the pipes end when it does.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) {
        SetLastError(error);
        throwLastError(("CreateProcess of " + argv[0]).c_str());
    }
    s.outReader = std::thread(readAll, s.outRead, &s.out);
    s.errReader = std::thread(readAll, s.errRead, &s.err);
}

static void finish(ChildProcess::State& s) {
    if (s.outReader.joinable()) s.outReader.join();
    if (s.errReader.joinable()) s.errReader.join();
}

ChildProcess::~ChildProcess() {
    State& s = *state;
    if (s.info.hProcess && !s.ended) {
        TerminateProcess(s.info.hProcess, 128 + 9);
        WaitForSingleObject(s.info.hProcess, INFINITE);
    }
    finish(s);
    for (HANDLE h : {s.info.hProcess, s.info.hThread, s.outRead, s.errRead})
        if (h) CloseHandle(h);
}

bool ChildProcess::running() {
    State& s = *state;
    if (!s.ended && WaitForSingleObject(s.info.hProcess, 0) == WAIT_OBJECT_0) s.ended = true;
    return !s.ended;
}

namespace {
struct WindowSearch {
    DWORD processId;
    int posted;
};
}  // namespace

static BOOL CALLBACK closeWindowOf(HWND window, LPARAM data) {
    WindowSearch* search = (WindowSearch*)data;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The program's own windows, not those the system keeps for it (input method windows are
    // owned by one of them).
    if (owner == search->processId && !GetWindow(window, GW_OWNER) && PostMessageA(window, WM_CLOSE, 0, 0))
        search->posted++;
    return TRUE;
}

bool ChildProcess::requestTermination() {
    if (!running()) return false;
    WindowSearch search = {state->info.dwProcessId, 0};
    EnumWindows(closeWindowOf, (LPARAM)&search);
    return search.posted > 0;
}

static std::string withoutCarriageReturns(const std::string& text) {
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) s += text[i];
    return s;
}

ProcessResult ChildProcess::wait(double timeoutSeconds) {
    State& s = *state;
    double ms = std::max(0.0, std::min(timeoutSeconds * 1000, 4.0e9));
    if (!s.ended && WaitForSingleObject(s.info.hProcess, (DWORD)ms) == WAIT_TIMEOUT) {
        TerminateProcess(s.info.hProcess, 128 + 9);
        WaitForSingleObject(s.info.hProcess, INFINITE);
    }
    s.ended = true;
    finish(s);
    DWORD code = 0;
    GetExitCodeProcess(s.info.hProcess, &code);
    ProcessResult r;
    r.status = (int)code;
    r.out = withoutCarriageReturns(s.out);
    r.err = withoutCarriageReturns(s.err);
    return r;
}
