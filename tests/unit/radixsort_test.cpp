/*
 * Checks veldRadixsort on the shared sortPairs array: ascending keys, signed zeros, equal keys
 * kept in input order, a count of zero, agreement with std::stable_sort at full capacity, and a
 * message when asked for more than capacity.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "particles/particles.h"
#include "veldtest.h"

// Overwrites only the first keys.size() pairs; indices must be at least as long.
static void load(const std::vector<float>& keys, const std::vector<int>& indices) {
    for (size_t i = 0; i < keys.size(); i++) sortPairs[i] = SortPair{keys[i], indices[i]};
}

TEST(Radixsort, NegativesSignedZerosAndEqualKeys) {
    load({-2.0f, 3.0f, -0.0f, 0.0f, 1.5f}, {0, 1, 2, 3, 4});
    veldRadixsort(5);
    // -0.0 sorts before 0.0 (index 2 before 3), both between -2 and 1.5.
    const int order[] = {0, 2, 3, 4, 1};
    for (int i = 0; i < 5; i++) EXPECT_EQ(sortPairs[i].index, order[i]);
    EXPECT_TRUE(std::signbit(sortPairs[1].key));
    EXPECT_FALSE(std::signbit(sortPairs[2].key));

    load({1.0f, 1.0f, 1.0f}, {7, 3, 5});
    veldRadixsort(3);
    EXPECT_EQ(sortPairs[0].index, 7);
    EXPECT_EQ(sortPairs[1].index, 3);
    EXPECT_EQ(sortPairs[2].index, 5);
}

TEST(Radixsort, ZeroLeavesPairsAlone) {
    load({5.0f, -1.0f}, {0, 1});
    veldRadixsort(0);
    EXPECT_EQ(sortPairs[0].index, 0);
}

TEST(Radixsort, MatchesStableSortOnRandomKeysAtCapacity) {
    std::vector<SortPair> ref(SORT_CAPACITY);
    uint32_t s = 12345;
    for (int i = 0; i < SORT_CAPACITY; i++) {
        s = s * 1664525u + 1013904223u;
        // s >> 8 is below 2^24, so the key runs from -250 to 249.75 in quarter steps.
        float key = (float)((int)(s >> 8) % 2000 - 1000) * 0.25f;  // many equal keys
        sortPairs[i] = ref[i] = SortPair{key, i};
    }
    // The reference is stable, so equal keys must also match in index order.
    std::stable_sort(ref.begin(), ref.end(), [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
    veldRadixsort(SORT_CAPACITY);
    for (int i = 0; i < SORT_CAPACITY; i++) ASSERT_EQ(sortPairs[i].index, ref[i].index) << i;
}

TEST(Radixsort, RefusesMoreThanCapacity) {
    MessageRecorder rec;
    veldRadixsort(SORT_CAPACITY + 1);
    EXPECT_EQ(rec.last(), "dumbass");
}
