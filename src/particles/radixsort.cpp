// Depth sort: LSD radix sort of (float key, index) pairs, four 8-bit passes, stable, static
// buffers sized for the largest particle count.
#include "particles/particles.h"

#include <cstring>

SortPair sortPairs[SORT_CAPACITY];
static SortPair sortScratch[SORT_CAPACITY];
static uint32_t sortHistograms[4][256];

// Unsigned order of the result equals numeric order of the float.
static inline uint32_t sortableKey(float key) {
    uint32_t b;
    memcpy(&b, &key, 4);
    return (b & 0x80000000u) ? ~b : (b ^ 0x80000000u);
}

static void distribute(const SortPair* from, SortPair* to, uint32_t n, int byte) {
    uint32_t* start = sortHistograms[byte];
    for (uint32_t i = 0; i < n; i++) {
        uint32_t d = (sortableKey(from[i].key) >> (8 * byte)) & 255u;
        to[start[d]++] = from[i];
    }
}

void veldRadixsort(uint32_t n) {
    if (n > SORT_CAPACITY) {
        fatalError("dumbass");
        // Under the override only the pairs that fit are sorted; nothing past the buffers moves.
        n = SORT_CAPACITY;
    }
    memset(sortHistograms, 0, sizeof(sortHistograms));
    for (uint32_t i = 0; i < n; i++) {
        uint32_t u = sortableKey(sortPairs[i].key);
        sortHistograms[0][u & 255u]++;
        sortHistograms[1][(u >> 8) & 255u]++;
        sortHistograms[2][(u >> 16) & 255u]++;
        sortHistograms[3][u >> 24]++;
    }
    for (int h = 0; h < 4; h++) {
        uint32_t sum = 0;
        for (int d = 0; d < 256; d++) {
            uint32_t c = sortHistograms[h][d];
            sortHistograms[h][d] = sum;
            sum += c;
        }
    }
    distribute(sortPairs, sortScratch, n, 0);
    distribute(sortScratch, sortPairs, n, 1);
    distribute(sortPairs, sortScratch, n, 2);
    distribute(sortScratch, sortPairs, n, 3);
}
