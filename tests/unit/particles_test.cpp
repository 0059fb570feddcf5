// Particle selection without GL: depth keys, the sort, eye-plane and normal culling, and the
// order in which the kept particles are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "particles/particles.h"

// The eye at the origin looking down -z at a target 2 units away: a particle at z = -2d has key d.
static std::vector<int> select(const std::vector<float>& keys, uint32_t flags,
                               const std::vector<Vec3>& normals = {}) {
    std::vector<Vec3> positions;
    for (float k : keys) positions.push_back(Vec3{0.1f, -0.2f, -2.0f * k});
    std::vector<int> order(keys.size() + 1, -1);
    Vec3 eye = {0, 0, 0}, target = {0, 0, -2};
    void* mark = tempmalloc(0);
    int kept = selectParticles(positions.data(), normals.empty() ? nullptr : normals.data(),
                               (int)keys.size(), &eye, &target, flags, order.data());
    EXPECT_EQ(tempmalloc(0), mark);  // scratch released
    order.resize((size_t)kept);
    return order;
}

TEST(ParticleSelection, FlagsChooseWhichParticlesAndInWhatOrder) {
    const std::vector<float> keys = {0.5f, -1.0f, 2.0f, 0.0f, 1.0f, -2.0f};
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<int> order;
    } cases[] = {
        // unsorted: reverse index order, nothing on or behind the eye plane
        {"none", 0, {4, 2, 0}},
        // far to near
        {"sort", PF_SORT, {2, 4, 0}},
        {"keep all", PF_KEEP_ALL, {5, 4, 3, 2, 1, 0}},
        // behind the eye first (farthest first), then the rest nearest first
        {"near to far", PF_NEAR_TO_FAR, {5, 1, 3, 0, 4, 2}},
        {"near to far with sort", PF_NEAR_TO_FAR | PF_SORT, {5, 1, 3, 0, 4, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(select(keys, c.flags), c.order) << c.name;

    // A NaN key fails the eye-plane test; only keep-all, which tests nothing, draws it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(select({1.0f, nan}, 0), (std::vector<int>{0}));
    EXPECT_EQ(select({1.0f, nan}, PF_SORT), (std::vector<int>{0}));
    EXPECT_EQ(select({1.0f, nan}, PF_KEEP_ALL), (std::vector<int>{1, 0}));
}

TEST(ParticleSelection, CullByNormalKeepsParticlesFacingTheEye) {
    // All particles in front of the eye. The view ray of each is close to -z.
    const std::vector<float> keys = {1.0f, 1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    const std::vector<Vec3> normals = {
        {0, 0, 1},   // straight at the eye: cosine -1, kept
        {1, 0, 0},   // across the ray: cosine about 0, kept
        {0, 0, -1},  // away from the eye: cosine 1, dropped
        {0, 0.8f, -0.6f},  // cosine about 0.68: dropped
        {0, 0, 1},   // facing, but behind the eye: dropped
        {0, 0, 1},
    };
    EXPECT_EQ(select(keys, PF_CULL_BY_NORMAL, normals), (std::vector<int>{5, 1, 0}));
    // Keep-all does not override the eye-plane test under culling.
    EXPECT_EQ(select(keys, PF_CULL_BY_NORMAL | PF_KEEP_ALL, normals), (std::vector<int>{5, 1, 0}));
    // Sorted and culled: equal keys stay in reverse index order.
    EXPECT_EQ(select(keys, PF_CULL_BY_NORMAL | PF_SORT, normals), (std::vector<int>{5, 1, 0}));

    // A particle exactly at the eye has no direction: NaN cosine, dropped.
    std::vector<Vec3> positions = {{0, 0, 0}, {0, 0, -1}};
    std::vector<Vec3> facing = {{0, 0, 1}, {0, 0, 1}};
    Vec3 eye = {0, 0, 0}, target = {0, 0, -2};
    int order[2];
    EXPECT_EQ(selectParticles(positions.data(), facing.data(), 2, &eye, &target,
                              PF_CULL_BY_NORMAL | PF_KEEP_ALL, order),
              1);
    EXPECT_EQ(order[0], 1);
}

TEST(ParticleSelection, KeysAreMeasuredAlongTheViewingAxisInTargetUnits) {
    // Eye and target off the axes: keys 0 at the eye plane and 1 at the target plane, so a
    // particle beside the target is kept and one beside the eye is not.
    Vec3 eye = {1, 2, 3}, target = {4, 6, 3};
    std::vector<Vec3> positions = {{4 - 4.0f, 6 + 3.0f, 3 + 7.0f},  // in the target plane
                                   {1 + 4.0f, 2 - 3.0f, 3.0f}};     // in the eye plane
    int order[2];
    EXPECT_EQ(selectParticles(positions.data(), nullptr, 2, &eye, &target, 0, order), 1);
    EXPECT_EQ(order[0], 0);
    EXPECT_FLOAT_EQ(sortPairs[0].key, 1.0f);
    EXPECT_FLOAT_EQ(sortPairs[1].key, 0.0f);
    EXPECT_EQ(selectParticles(positions.data(), nullptr, 0, &eye, &target, 0, order), 0);
}
