// Extension queries of the current GL context.
#include <cstring>

#include "render/glapi.h"
#include "render/render.h"

int hasExtension(const char* name) {
    return extensionListHas((const char*)glGetString(GL_EXTENSIONS), name);
}

// A null or empty list, or a null name, gives 0. Each word is measured up to the next blank and
// must match in full length, so a name that is only a prefix of a listed word is not found.
int extensionListHas(const char* ext, const char* name) {
    if (!name || !ext || !*ext) return 0;
    size_t len = strlen(name);
    const char* p = ext;
    while (*p) {
        const char* end = strchr(p, ' ');
        size_t wordLen = end ? (size_t)(end - p) : strlen(p);
        if (wordLen == len && strncmp(p, name, len) == 0) return 1;
        if (!end) break;
        p = end + 1;
    }
    return 0;
}

