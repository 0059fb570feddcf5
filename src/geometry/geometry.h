// Geometry: indexed triangle meshes compiled into display lists, and the parametric generators
// of the show's solid geometry. Meshes are built once during loading and never freed.
#pragma once
#include <cstdint>

#include "core/core.h"

// One record per triangle, in triangle order.
struct MeshFace {
    int32_t i0, i1, i2;
    Vec3 normal;    // unit face normal; (0, 0, 0) for a triangle with no area
    Vec3 centroid;  // mean of the three corners
};

// Per-vertex arrays are tightly packed because they are handed to GL as they are. The caller's
// arrays given to buildMesh become the mesh's and are never copied or freed. No spare display
// list or reserved face fields are kept: nothing would ever use them.
struct Mesh {
    uint32_t displayList;   // the compiled mesh; drawMesh calls it
    int32_t vertexCount;
    int32_t triangleCount;
    int32_t tagA;           // caller values kept for the caller; nothing reads them
    MeshFace* faces;
    Vec3* positions;
    Vec3* normals;          // unit vertex normals
    float* texcoords;       // s, t, r per vertex, or null
    float* colours;         // r, g, b per vertex, or null
    float* tangents;        // unit x, y, z and handedness w (+1 or -1) per vertex, or null
    int32_t tagB;
    int32_t* indices;       // three per triangle, counter-clockwise seen from the front
    Vec3 centre;            // mean of all positions
    float radius;           // largest distance of a position from the origin (not the centre)
    int32_t* smoothIndices; // optional second triangle list used for normals only
    int32_t* normalCopies;  // optional (destination, source) pairs applied after smoothing
    int32_t normalCopyCount;
};

// Build flags: buildMesh keeps only the bits of MESH_BUILD_MASK.
enum : uint32_t {
    MESH_BUILD_MASK = 0x07800000u,
    MESH_NORMAL_COLOURS = 0x01000000u,    // colours from the normals when none are given
    MESH_SPHERE_TEXCOORDS = 0x02000000u,  // spherical coordinates when none are given
    MESH_TANGENTS = 0x04000000u,          // needs texture coordinates, given or generated
};

// Takes ownership of the arrays, derives faces, normals, centre and radius (and on request
// texture coordinates, colours and tangents), compiles the display list and takes one step of
// the loading progress bar. The two ignored arguments are passed as 0. Needs a current context.
Mesh* buildMesh(int32_t* indices, Vec3* positions, float* texcoords, void* ignored,
                float* colours, int32_t tagB, int32_t* smoothIndices, int32_t* normalCopies,
                int32_t vertexCount, int32_t triangleCount, int32_t tagA,
                int32_t normalCopyCount, int32_t ignoredInt, uint32_t flags);

// Draws with the current matrices, colour and textures under the state the flags select;
// leaves the GL state as it found it.
void drawMesh(const Mesh* mesh, uint32_t flags);

// Disables every client array the program uses; client texture unit 0 is left selected.
void resetClientArrays();

// ---- generators (the last argument is passed on to buildMesh) ----
Mesh* makeCube(float halfSize, uint32_t flags);
Mesh* makeUvSphere(int32_t slices, int32_t stacks, uint32_t flags);
Mesh* makeClosedSphere(int32_t slices, int32_t stacks, uint32_t flags);
Mesh* makeGrid(int32_t cellsX, int32_t cellsZ, float cellSizeX, float ignored, float cellSizeZ,
               uint32_t flags);
Mesh* makeTube(int32_t segments, int32_t rows, uint32_t flags);

// ================================================================================================
// For tests, tools and benchmarks: no other folder of src/ uses what follows.
// ================================================================================================

// The builder's steps.
void computeMeshNormals(Mesh* mesh);
float* sphereTexcoords(const Vec3* normals, int32_t vertexCount);  // new array, 3 per vertex
float* normalColours(const Vec3* normals, int32_t vertexCount);    // new array, 3 per vertex
void computeMeshTangents(Mesh* mesh);
