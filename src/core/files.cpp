// Reading data files. Every failure names the file and, but for loadWholeFile, is fatal; a
// buffer is handed out only when the whole file is in it.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "core/core.h"

// What a path that is not a regular file is, in the words of the error. Asked before opening:
// opening a named pipe waits for a writer that may never come, and a folder opens on POSIX and
// only fails at the first read, with a misleading reason.
static const char* notAFile(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
    if (S_ISDIR(st.st_mode)) return "a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "a named pipe, not a file";
    if (S_ISCHR(st.st_mode)) return "a device, not a file";
    return "not a regular file";
}

void fatalFileProblem(const char* path, FileProblem problem) {
    if (problem.why)
        fatalErrorf("%s: %s (%s)", problem.what, path, problem.why);
    else
        fatalErrorf("%s: %s", problem.what, path);
}

static FILE* openRegularFile(const char* path, FileProblem* problem) {
    *problem = {nullptr, notAFile(path)};
    FILE* f = problem->why ? nullptr : fopen(path, "rb");
    if (!f) problem->what = "error opening file";
    return f;
}

FILE* openFileForReading(const char* path) {
    FileProblem problem;
    FILE* f = openRegularFile(path, &problem);
    if (!f) fatalFileProblem(path, problem);
    return f;
}

// -1 when the length cannot be told.
static long lengthOf(FILE* f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    return ftell(f);
}

unsigned char* loadWholeFile(const char* path, long* length, FileProblem* problem) {
    *length = 0;
    FILE* f = openRegularFile(path, problem);
    if (!f) return nullptr;
    long size = lengthOf(f);
    unsigned char* data = nullptr;
    size_t got = 0;
    if (size >= 0 && fseek(f, 0, SEEK_SET) == 0) {
        data = (unsigned char*)malloc(size > 0 ? (size_t)size : 1);
        if (data) got = fread(data, 1, (size_t)size, f);
    }
    fclose(f);
    if (!data || got != (size_t)size) {
        free(data);
        *problem = {"error reading file", nullptr};
        return nullptr;
    }
    *problem = {nullptr, nullptr};
    *length = size;
    return data;
}

unsigned char* readWholeFile(const char* path) {
    long length;
    FileProblem problem;
    unsigned char* data = loadWholeFile(path, &length, &problem);
    if (!data) fatalFileProblem(path, problem);
    return data;
}

int fileSize(const char* path) {
    FILE* f = openFileForReading(path);
    if (!f) return 0;
    long length = lengthOf(f);
    fclose(f);
    if (length < 0) {
        fatalErrorf("error reading file: %s", path);
        return 0;
    }
    return (int)length;
}
