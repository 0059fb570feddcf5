// Reading data files. Every failure is fatal and names the file; a buffer is handed out only
// when the whole file is in it.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "core/core.h"

FILE* openFileForReading(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) fatalErrorf("error opening file: %s", path);
    return f;
}

// -1 when the length cannot be told. fopen succeeds on a folder, whose ftell at the end can
// be LONG_MAX: asked of a folder, the answer is no length at all.
static long lengthOf(FILE* f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    return ftell(f);
}

unsigned char* readWholeFile(const char* path) {
    FILE* f = openFileForReading(path);
    if (!f) return nullptr;
    long length = lengthOf(f);
    unsigned char* data = nullptr;
    size_t got = 0;
    if (length >= 0 && fseek(f, 0, SEEK_SET) == 0) {
        data = (unsigned char*)malloc(length > 0 ? (size_t)length : 1);
        if (data) got = fread(data, 1, (size_t)length, f);
    }
    fclose(f);
    if (!data || got != (size_t)length) {
        free(data);
        fatalErrorf("error reading file: %s", path);
        return nullptr;
    }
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
