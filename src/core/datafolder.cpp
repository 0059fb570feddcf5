// Where the data folder (the soundtrack and the photographs) is: named outright, in the current
// folder, beside the executable, or where an install puts it relative to the executable.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "core/core.h"

static int isFolder(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A path too long for its slot could only name the wrong folder: it is left out.
static void addCandidate(DataSearch* search, const char* a, const char* b) {
    char* slot = search->tried[search->triedCount];
    int length = snprintf(slot, sizeof search->tried[0], "%s%s", a, b);
    if (length >= 0 && length < (int)sizeof search->tried[0]) search->triedCount++;
}

// The folder that holds exeDir: its text up to the last separator, or "/" for a top-level one.
// Either separator counts, so a Windows path works too.
static void parentOf(const char* exeDir, char* parent, size_t size) {
    size_t end = strlen(exeDir);
    while (end > 1 && (exeDir[end - 1] == '/' || exeDir[end - 1] == '\\')) end--;
    while (end > 0 && exeDir[end - 1] != '/' && exeDir[end - 1] != '\\') end--;
    if (end > 1) end--;  // drop the separator itself, but keep a lone root
    snprintf(parent, size, "%.*s", (int)end, exeDir);
}

int findDataFolder(const char* named, const char* exeDir, DataSearch* search) {
    search->triedCount = 0;
    search->folder[0] = 0;
    if (named && *named) {
        addCandidate(search, named, "");
    } else {
        // A relative "data" first: a run from the repository reads and reports exactly the paths
        // it always did.
        addCandidate(search, "data", "");
        if (exeDir && *exeDir) {
            char parent[sizeof search->tried[0]];
            parentOf(exeDir, parent, sizeof parent);
            addCandidate(search, exeDir, "/data");
            addCandidate(search, parent, strcmp(parent, "/") == 0 ? "share/games/veld/data"
                                                                         : "/share/games/veld/data");
        }
    }
    for (int i = 0; i < search->triedCount; i++) {
        if (isFolder(search->tried[i])) {
            snprintf(search->folder, sizeof search->folder, "%s", search->tried[i]);
            return 1;
        }
    }
    return 0;
}
