// The executable's own folder, from the kernel's link to the running image.
#include <unistd.h>

#include "platform/platform.h"

int platformExecutableDir(char* dir, int size) {
    if (size <= 0) return 0;
    dir[0] = 0;
    ssize_t length = readlink("/proc/self/exe", dir, (size_t)size);
    if (length <= 0 || length >= size) {
        dir[0] = 0;
        return 0;
    }
    // The last separator ends the folder; the root keeps its own.
    ssize_t slash = length;
    while (slash > 0 && dir[slash - 1] != '/') slash--;
    if (slash == 0) {
        dir[0] = 0;
        return 0;
    }
    dir[slash > 1 ? slash - 1 : 1] = 0;
    return 1;
}
