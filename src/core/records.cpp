// The chain every record hangs on; records are made on the main thread only.
#include <cstdlib>

#include "core/core.h"

struct alignas(alignof(std::max_align_t)) RecordLink {
    RecordLink* previous;
};
static RecordLink* lastRecord = nullptr;

void* newRecord(size_t size) {
    RecordLink* link = (RecordLink*)calloc(1, sizeof(RecordLink) + size);
    if (!link) {
        fatalErrorf("Not enough memory for a record of %u bytes", (unsigned)size);
        exit(1);  // the override cannot go on without it
    }
    link->previous = lastRecord;
    lastRecord = link;
    return link + 1;
}
