// Mesh generators and the builder on the real driver: counts, named vertices, winding, normals,
// centre and radius, and the compiled display list against the same arrays drawn directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "geometry/geometry.h"
#include "render/glapi.h"
#include "render/render.h"
#include "veldtest.h"

static float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
static float axisDistance(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

static void expectVec(const Vec3& v, float x, float y, float z, float eps = 1e-6f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

static const float* texcoord(const Mesh* m, int v) { return &m->texcoords[3 * v]; }

static void quietLoading() {
    glTestContext(64, 64);
    loadingDone = 1;  // no progress bar drawn over the test's pixels
}

struct GeneratorCase {
    const char* name;
    std::function<Mesh*()> make;
    int vertices, triangles;
    // Where "outwards" points from a triangle's centroid: away from the centre or the axis.
    std::function<Vec3(const Vec3&)> outwards;
};

static std::vector<GeneratorCase> showMeshes() {
    auto fromCentre = [](const Vec3& c) { return c; };
    auto fromAxis = [](const Vec3& c) { return Vec3{c.x, 0, c.z}; };
    auto up = [](const Vec3&) { return Vec3{0, 1, 0}; };
    return {
        {"uv sphere", [] { return makeUvSphere(64, 64, 0); }, 4225, 8192, fromCentre},
        {"closed sphere", [] { return makeClosedSphere(24, 24, 0); }, 600, 1152, fromCentre},
        {"cube", [] { return makeCube(1.0f, 0); }, 24, 12, fromCentre},
        {"grid", [] { return makeGrid(8, 8, 10.0f, 1.0f, 10.0f, 0); }, 81, 128, up},
        {"tube", [] { return makeTube(32, 4, 0); }, 165, 256, fromAxis},
    };
}

TEST(MeshGenerators, CountsWindingAndUnitNormals) {
    quietLoading();
    for (const GeneratorCase& c : showMeshes()) {
        SCOPED_TRACE(c.name);
        Mesh* m = c.make();
        ASSERT_EQ(m->vertexCount, c.vertices);
        ASSERT_EQ(m->triangleCount, c.triangles);
        EXPECT_NE(m->displayList, 0u);
        EXPECT_EQ(m->colours, nullptr);
        EXPECT_EQ(m->tangents, nullptr);
        for (int i = 0; i < 3 * m->triangleCount; i++) {
            ASSERT_GE(m->indices[i], 0);
            ASSERT_LT(m->indices[i], m->vertexCount);
        }
        for (int v = 0; v < m->vertexCount; v++) {
            const Vec3& n = m->normals[v];
            ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << v;
            ASSERT_NEAR(length(n), 1.0f, 1e-6f) << v;
            EXPECT_EQ(texcoord(m, v)[2], 0.0f);
        }
        // Every triangle with an area winds counter-clockwise seen from outside, and the
        // vertex normals point outwards too.
        int flat = 0;
        for (int t = 0; t < m->triangleCount; t++) {
            const MeshFace& f = m->faces[t];
            EXPECT_EQ(f.i0, m->indices[3 * t]);
            Vec3 out = c.outwards(f.centroid);
            float facing = f.normal.x * out.x + f.normal.y * out.y + f.normal.z * out.z;
            if (length(f.normal) == 0) flat++;
            else EXPECT_GT(facing, 0.0f) << "triangle " << t;
        }
        for (int v = 0; v < m->vertexCount; v++) {
            Vec3 out = c.outwards(m->positions[v]);
            if (length(out) < 1e-3f) continue;  // on the axis: no outward direction to check
            const Vec3& n = m->normals[v];
            EXPECT_GT(n.x * out.x + n.y * out.y + n.z * out.z, 0.0f) << "vertex " << v;
        }
        // Only the UV sphere's pole row has triangles without area: one per quad of row 0.
        EXPECT_EQ(flat, std::string(c.name) == "uv sphere" ? 64 : 0);
    }
}

TEST(MeshGenerators, UvSphereNamedVertices) {
    quietLoading();
    Mesh* m = makeUvSphere(64, 64, 0);
    expectVec(m->positions[0], 0, 1, 0);
    // Each pole copy takes the normal of its one triangle with an area, tilted by half a row.
    EXPECT_GT(m->normals[0].y, 0.999f);
    EXPECT_EQ(texcoord(m, 0)[0], 0.0f);
    EXPECT_EQ(texcoord(m, 0)[1], 0.0f);
    EXPECT_EQ(texcoord(m, 64)[0], 1.0f);
    EXPECT_EQ(texcoord(m, 64)[1], 0.0f);
    // The program's circle constant stops the last row just short of the south pole.
    for (int v = 64 * 65; v < 65 * 65; v++) {
        EXPECT_FLOAT_EQ(m->positions[v].y, -1.0f);
        EXPECT_NEAR(axisDistance(m->positions[v]), 0.0000099f, 0.0000002f) << v;
        EXPECT_EQ(texcoord(m, v)[1], 1.0f);
    }
    // Column 64 repeats column 0 in position, up to the circle constant's shortfall.
    for (int i = 0; i <= 64; i++) {
        expectVec(m->positions[65 * i + 64], m->positions[65 * i].x, m->positions[65 * i].y,
                  m->positions[65 * i].z, 0.00002f);
    }
}

TEST(MeshGenerators, ClosedSphereRowZeroIsOffTheAxis) {
    quietLoading();
    Mesh* m = makeClosedSphere(24, 24, 0);
    for (int k = 0; k < 24; k++) {
        EXPECT_NEAR(axisDistance(m->positions[k]), 1.309e-8f, 0.01e-8f) << k;
        EXPECT_GT(length(m->faces[2 * k].normal), 0.999f);
        EXPECT_GT(length(m->faces[2 * k + 1].normal), 0.999f);
    }
    // The last column of quads wraps to column 0 of the next row.
    EXPECT_EQ(m->indices[3 * 47 + 2], 24 * 0 + 0);
    EXPECT_EQ(m->indices[3 * 46 + 2], 24 * 1 + 0);
}

TEST(MeshGenerators, CubeFacesCentreAndRadius) {
    quietLoading();
    Mesh* m = makeCube(1.0f, 0);
    expectVec(m->centre, 0, 0, 0);
    EXPECT_FLOAT_EQ(m->radius, std::sqrt(3.0f));
    for (int v = 0; v < 24; v++) {
        EXPECT_EQ(std::fabs(m->positions[v].x), 1.0f);
        EXPECT_EQ(std::fabs(m->positions[v].y), 1.0f);
        EXPECT_EQ(std::fabs(m->positions[v].z), 1.0f);
    }
    // One flat face per four vertices: top, bottom, back, front, right, left.
    const Vec3 faceNormals[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}};
    for (int face = 0; face < 6; face++) {
        for (int t = 2 * face; t < 2 * face + 2; t++)
            expectVec(m->faces[t].normal, faceNormals[face].x, faceNormals[face].y, faceNormals[face].z);
        for (int v = 4 * face; v < 4 * face + 4; v++)
            expectVec(m->normals[v], faceNormals[face].x, faceNormals[face].y, faceNormals[face].z);
    }
    EXPECT_EQ(m->faces[8].i0, 16);
    EXPECT_EQ(m->faces[8].i1, 18);
    EXPECT_EQ(m->faces[8].i2, 17);
    const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int v = 0; v < 24; v++) {
        EXPECT_EQ(texcoord(m, v)[0], st[v % 4][0]);
        EXPECT_EQ(texcoord(m, v)[1], st[v % 4][1]);
    }
}

TEST(MeshGenerators, GridAndTubeCorners) {
    quietLoading();
    Mesh* grid = makeGrid(8, 8, 10.0f, 1.0f, 10.0f, 0);
    expectVec(grid->positions[0], -45, 0, -45);
    expectVec(grid->positions[80], 35, 0, 35);
    EXPECT_EQ(texcoord(grid, 80)[0], 8.0f);
    EXPECT_EQ(texcoord(grid, 80)[1], 8.0f);
    for (int v = 0; v < 81; v++) expectVec(grid->normals[v], 0, 1, 0);

    Mesh* tube = makeTube(32, 4, 0);
    expectVec(tube->positions[0], 0, 2, 1);
    expectVec(tube->positions[164], 0, -2, 1, 0.00002f);
    EXPECT_EQ(texcoord(tube, 164)[0], 1.0f);
    EXPECT_EQ(texcoord(tube, 164)[1], 1.0f);
    for (int v = 0; v < 165; v++) EXPECT_NEAR(tube->normals[v].y, 0.0f, 1e-6f);
}

TEST(MeshBuilder, RadiusFromOriginFlagsAndProgressStep) {
    quietLoading();
    // A small triangle far from the origin: its radius is its distance, not its extent.
    Vec3* p = (Vec3*)malloc(3 * sizeof(Vec3));
    p[0] = {100, 0, 0};
    p[1] = {101, 0, 0};
    p[2] = {100, 1, 0};
    int32_t* idx = (int32_t*)malloc(3 * sizeof(int32_t));
    idx[0] = 0, idx[1] = 1, idx[2] = 2;
    int32_t copies[2] = {0, 1};
    loadingDone = 0;
    int before = progressStep;
    Mesh* m = buildMesh(idx, p, nullptr, nullptr, nullptr, 7, nullptr, copies, 3, 1, 5, 1, 0,
                        0xffffffffu);
    loadingDone = 1;
    EXPECT_EQ(progressStep, before + 1);
    EXPECT_FLOAT_EQ(m->radius, 101.0f);
    expectVec(m->centre, 301.0f / 3, 1.0f / 3, 0, 1e-4f);
    expectVec(m->faces[0].centroid, 301.0f / 3, 1.0f / 3, 0, 1e-4f);
    EXPECT_EQ(m->tagA, 5);
    EXPECT_EQ(m->tagB, 7);
    // Every generated array was asked for.
    ASSERT_NE(m->texcoords, nullptr);
    ASSERT_NE(m->colours, nullptr);
    ASSERT_NE(m->tangents, nullptr);
    for (int v = 0; v < 3; v++) expectVec(m->normals[v], 0, 0, 1);
    EXPECT_FLOAT_EQ(m->colours[2], 1.0f);
    EXPECT_FLOAT_EQ(m->texcoords[1], 0.5f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Reads the 64 x 64 window as RGBA bytes.
static std::vector<unsigned char> readPixels() {
    std::vector<unsigned char> px(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST(MeshDraw, DisplayListMatchesDirectArraysAndRestoresState) {
    quietLoading();
    Mesh* m = makeClosedSphere(24, 24, MESH_NORMAL_COLOURS);
    ASSERT_NE(m->colours, nullptr);

    Camera camera = defaultCamera(3.0f);
    resetRenderState(&clearOnlyColor);
    applyCamera(&camera);
    glRotatef(30, 1, 0, 0);
    drawMesh(m, 0);
    std::vector<unsigned char> listed = readPixels();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    resetRenderState(&clearOnlyColor);
    applyCamera(&camera);
    glRotatef(30, 1, 0, 0);
    applyRenderFlags(0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m->positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, m->normals);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, m->colours);
    glDrawElements(GL_TRIANGLES, 3 * m->triangleCount, GL_UNSIGNED_INT, m->indices);
    resetClientArrays();
    std::vector<unsigned char> direct = readPixels();
    glColor4f(1, 1, 1, 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    EXPECT_EQ(listed, direct);
    // The sphere fills the middle of the picture with its normal colours; the corners stay black.
    const unsigned char* centre = &listed[(32 * 64 + 32) * 4];
    EXPECT_GT(centre[0] + centre[1] + centre[2], 150);
    EXPECT_EQ(listed[0] + listed[1] + listed[2], 0);
}
