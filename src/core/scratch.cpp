// Scratch allocator: one static arena used as a stack. Callers take a mark on entry
// (tempmalloc(0)) and release back to it on exit.
#include "core/core.h"

#include <cstdint>

alignas(16) unsigned char tempArena[TEMP_ARENA_SIZE];
unsigned char* tempTop = tempArena;

void* tempmalloc(size_t size) {
    uintptr_t top = ((uintptr_t)tempTop + 15) & ~(uintptr_t)15;
    tempTop = (unsigned char*)top;
    size_t left = (size_t)(tempArena + TEMP_ARENA_SIZE - tempTop);
    if (tempTop > tempArena + TEMP_ARENA_SIZE) left = 0;
    if (left < size) {
        // When the override lets this return, the caller gets null and the arena stays as it
        // was: nothing past its end is ever handed out.
        fatalError("out of tempmalloc");
        return nullptr;
    }
    void* block = tempTop;
    tempTop += size;
    return block;
}

void tmpfree(void* address) {
    unsigned char* a = (unsigned char*)address;
    if (a < tempArena || a > tempArena + TEMP_ARENA_SIZE) {
        // Not an arena address (a null block from a failed allocation under the override):
        // moving the top there would hand out memory outside the arena.
        fatalError("tmpfree error");
        return;
    }
    if (a <= tempTop) {
        tempTop = a;
        return;
    }
    fatalError("tmpfree error");
    tempTop = a;  // under the override; a is inside the arena, checked above
}
