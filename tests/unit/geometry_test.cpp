// The mesh builder's maths without GL: normals, generated texture coordinates, colours and
// tangents on small hand-made meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/geometry.h"

// A mesh record over the caller's vectors, with faces filled as the builder fills them.
struct TestMesh {
    std::vector<Vec3> positions;
    std::vector<int32_t> indices;
    std::vector<float> texcoords;
    std::vector<int32_t> smooth;
    std::vector<int32_t> copies;
    std::vector<Vec3> normals;
    std::vector<MeshFace> faces;
    Mesh mesh{};

    Mesh* build() {
        int32_t triangles = (int32_t)indices.size() / 3;
        normals.assign(positions.size(), Vec3{9, 9, 9});
        faces.assign((size_t)triangles, MeshFace{});
        for (int32_t t = 0; t < triangles; t++) {
            faces[t].i0 = indices[3 * t];
            faces[t].i1 = indices[3 * t + 1];
            faces[t].i2 = indices[3 * t + 2];
        }
        mesh.vertexCount = (int32_t)positions.size();
        mesh.triangleCount = triangles;
        mesh.positions = positions.data();
        mesh.indices = indices.data();
        mesh.normals = normals.data();
        mesh.faces = faces.data();
        mesh.texcoords = texcoords.empty() ? nullptr : texcoords.data();
        mesh.smoothIndices = smooth.empty() ? nullptr : smooth.data();
        mesh.normalCopies = copies.empty() ? nullptr : copies.data();
        mesh.normalCopyCount = (int32_t)copies.size() / 2;
        computeMeshNormals(&mesh);
        return &mesh;
    }
};

static void expectVec(const Vec3& v, float x, float y, float z, float eps = 1e-6f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

TEST(MeshMaths, SphereTexcoordsUseTheProgramsCircleConstant) {
    struct Case {
        Vec3 normal;
        float s, t;
    } cases[] = {
        {{0, 0, 1}, 0.5f, 0.5f},
        {{1, 0, 0}, 0.7500008f, 0.5f},
        {{0, 0, -1}, 1.0000015f, 0.5f},  // just past 1: atan2 works with true pi
        {{0, 1, 0}, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        float* st = sphereTexcoords(&c.normal, 1);
        EXPECT_NEAR(st[0], c.s, 2e-7f) << c.normal.x << " " << c.normal.z;
        EXPECT_FLOAT_EQ(st[1], c.t);
        EXPECT_EQ(st[2], 0.0f);
        free(st);
    }
    Vec3 back = {0, 0, -1};
    float* st = sphereTexcoords(&back, 1);
    EXPECT_GT(st[0], 1.0f);
    free(st);
}

TEST(MeshMaths, NormalColoursMapUnitRangeToColourRange) {
    Vec3 n[2] = {{0, 0, -1}, {1, 0, 0}};
    float* c = normalColours(n, 2);
    const float expected[6] = {0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 0.5f};
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(c[i], expected[i]);
    free(c);
}

TEST(MeshMaths, SingleTriangleNormalAndTangent) {
    TestMesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2};
    m.texcoords = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    Mesh* mesh = m.build();
    expectVec(mesh->faces[0].normal, 0, 0, 1);
    computeMeshTangents(mesh);
    for (int v = 0; v < 3; v++) {
        expectVec(mesh->normals[v], 0, 0, 1);
        const float* t = &mesh->tangents[4 * v];
        EXPECT_NEAR(t[0], 1, 1e-6f);
        EXPECT_NEAR(t[1], 0, 1e-6f);
        EXPECT_NEAR(t[2], 0, 1e-6f);
        EXPECT_EQ(t[3], -1.0f);
    }
    free(mesh->tangents);

    // Mirrored texture: the handedness flips.
    m.texcoords = {0, 0, 0, 1, 0, 0, 0, -1, 0};
    mesh = m.build();
    computeMeshTangents(mesh);
    EXPECT_EQ(mesh->tangents[3], 1.0f);
    free(mesh->tangents);
}

TEST(MeshMaths, DegenerateTrianglesAddNothingAndEveryNormalIsUnit) {
    // A fan around a pole like the UV sphere's first row: vertices 0 and 1 coincide, so
    // triangle (0, 2, 1) has no area; vertex 3 is used by no triangle with area at all.
    TestMesh m;
    m.positions = {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}, {0, 0, 1}};
    m.indices = {0, 4, 2, 0, 2, 1, 3, 3, 3};
    Mesh* mesh = m.build();
    Vec3 expected;
    triangleNormal(&m.positions[0], &m.positions[4], &m.positions[2], &expected);
    expectVec(mesh->normals[0], expected.x, expected.y, expected.z);
    expectVec(mesh->normals[2], expected.x, expected.y, expected.z);
    expectVec(mesh->faces[1].normal, 0, 0, 0);
    expectVec(mesh->faces[2].normal, 0, 0, 0);
    expectVec(mesh->normals[1], 0, 1, 0);  // touched only by the flat triangle
    expectVec(mesh->normals[3], 0, 1, 0);
    for (const Vec3& n : m.normals) {
        ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-6);
    }

    // Tangents of a triangle whose texture coordinates all coincide are still finite units.
    m.texcoords.assign(15, 0.25f);
    mesh->texcoords = m.texcoords.data();
    computeMeshTangents(mesh);
    for (int v = 0; v < 5; v++) {
        const float* t = &mesh->tangents[4 * v];
        ASSERT_TRUE(std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]));
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0f, 1e-5f);
        const Vec3& n = mesh->normals[v];
        EXPECT_NEAR(t[0] * n.x + t[1] * n.y + t[2] * n.z, 0.0f, 1e-6f);
    }
    free(mesh->tangents);
}

TEST(MeshMaths, SmoothIndicesShareNormalsAcrossASeam) {
    // Two triangles folded along the edge x = 0; vertex 4 duplicates vertex 1 (a seam copy).
    TestMesh m;
    m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {-1, 0, 1}, {0, 1, 0}};
    m.indices = {0, 1, 2, 0, 3, 4};
    m.copies = {4, 1};
    Mesh* plain = m.build();
    Vec3 left = plain->normals[4], right = plain->normals[1];
    EXPECT_GT(std::fabs(left.x - right.x), 0.5f);  // copy pairs ignored without a second list

    m.smooth = {0, 1, 2, 0, 3, 1};
    Mesh* smooth = m.build();
    expectVec(smooth->normals[4], smooth->normals[1].x, smooth->normals[1].y, smooth->normals[1].z);
    EXPECT_NEAR(smooth->normals[1].x, 0.0f, 1e-6f);  // averaged across the fold
    // Faces keep the indices of the drawn list.
    EXPECT_EQ(smooth->faces[1].i2, 4);
}
