// The mesh builder: faces, smooth vertex normals, centre and radius, the optional generated
// texture coordinates, colours and tangents, and the compiled display list.
#include "geometry/local.h"
#include "render/glapi.h"
#include "render/render.h"

#include <cmath>
#include <cstdlib>

static bool isFiniteVec(const Vec3* v) {
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

Mesh* buildMesh(int32_t* indices, Vec3* positions, float* texcoords, void* ignored,
                float* colours, int32_t tagB, int32_t* smoothIndices, int32_t* normalCopies,
                int32_t vertexCount, int32_t triangleCount, int32_t tagA,
                int32_t normalCopyCount, int32_t ignoredInt, uint32_t flags) {
    (void)ignored;
    (void)ignoredInt;
    Mesh* mesh = (Mesh*)newRecord(sizeof(Mesh));
    flags &= MESH_BUILD_MASK;
    mesh->vertexCount = vertexCount;
    mesh->triangleCount = triangleCount;
    mesh->tagA = tagA;
    mesh->tagB = tagB;
    mesh->faces = (MeshFace*)malloc(sizeof(MeshFace) * (size_t)(triangleCount > 0 ? triangleCount : 1));
    mesh->normals = (Vec3*)malloc(sizeof(Vec3) * (size_t)(vertexCount > 0 ? vertexCount : 1));
    mesh->tangents = nullptr;
    mesh->positions = positions;
    mesh->texcoords = texcoords;
    mesh->colours = colours;
    mesh->indices = indices;
    mesh->smoothIndices = smoothIndices;
    mesh->normalCopies = normalCopies;
    mesh->normalCopyCount = normalCopyCount;
    mesh->centre = Vec3{0, 0, 0};
    mesh->radius = 0;

    for (int32_t v = 0; v < vertexCount; v++) {
        const Vec3* p = &positions[v];
        mesh->centre = vec3Add(&mesh->centre, p);
        float len = vec3Length(p);
        if (len >= mesh->radius) mesh->radius = len;
    }
    // An empty mesh keeps its centre at the origin instead of dividing by zero.
    if (vertexCount > 0) {
        mesh->centre.x /= (float)vertexCount;
        mesh->centre.y /= (float)vertexCount;
        mesh->centre.z /= (float)vertexCount;
    }

    for (int32_t t = 0; t < triangleCount; t++) {
        MeshFace* f = &mesh->faces[t];
        f->i0 = indices[3 * t];
        f->i1 = indices[3 * t + 1];
        f->i2 = indices[3 * t + 2];
        Vec3 sum = vec3Add(&positions[f->i1], &positions[f->i0]);
        sum = vec3Add(&sum, &positions[f->i2]);
        f->centroid = Vec3{sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f};
    }

    computeMeshNormals(mesh);
    if (!mesh->texcoords && (flags & MESH_SPHERE_TEXCOORDS))
        mesh->texcoords = sphereTexcoords(mesh->normals, vertexCount);
    if (!mesh->colours && (flags & MESH_NORMAL_COLOURS))
        mesh->colours = normalColours(mesh->normals, vertexCount);
    if (flags & MESH_TANGENTS) computeMeshTangents(mesh);

    mesh->displayList = glGenLists(1);
    compileMeshList(mesh->displayList, mesh->positions, mesh->normals, mesh->texcoords,
                    mesh->colours, mesh->indices, vertexCount, triangleCount, mesh->tangents);
    drawProgressBar();
    return mesh;
}

void computeMeshNormals(Mesh* mesh) {
    const int32_t* tris = mesh->smoothIndices ? mesh->smoothIndices : mesh->indices;
    Vec3* normals = mesh->normals;
    const Vec3* p = mesh->positions;
    for (int32_t v = 0; v < mesh->vertexCount; v++) normals[v] = Vec3{0, 0, 0};

    for (int32_t t = 0; t < mesh->triangleCount; t++) {
        int32_t a = tris[3 * t], b = tris[3 * t + 1], c = tris[3 * t + 2];
        Vec3 n;
        triangleNormal(&p[a], &p[b], &p[c], &n);
        // A triangle without area (the pole row of the UV sphere) has no direction: normalising
        // its zero cross product gives NaN, which would poison every vertex it touches.
        if (!isFiniteVec(&n)) n = Vec3{0, 0, 0};
        normals[a] = vec3Add(&normals[a], &n);
        normals[b] = vec3Add(&normals[b], &n);
        normals[c] = vec3Add(&normals[c], &n);
        mesh->faces[t].normal = n;
    }

    if (mesh->smoothIndices) {
        for (int32_t j = 0; j < mesh->normalCopyCount; j++)
            normals[mesh->normalCopies[2 * j]] = normals[mesh->normalCopies[2 * j + 1]];
    }

    for (int32_t v = 0; v < mesh->vertexCount; v++) {
        vec3Normalise(&normals[v]);
        // A vertex that no triangle with area touches, or whose contributions cancel, still
        // needs a unit normal for lighting and the generated coordinates: it points up.
        if (!isFiniteVec(&normals[v])) normals[v] = Vec3{0, 1, 0};
    }
}

float* sphereTexcoords(const Vec3* normals, int32_t vertexCount) {
    float* st = (float*)malloc(sizeof(float) * 3 * (size_t)(vertexCount > 0 ? vertexCount : 1));
    for (int32_t v = 0; v < vertexCount; v++) {
        // The divisor is twice the program's circle constant while atan2 uses the true one, so
        // s runs slightly past 1 behind the sphere.
        st[3 * v] = (float)(atan2((double)normals[v].x, (double)normals[v].z) / (VELD_PI * 2) + 0.5);
        st[3 * v + 1] = 0.5f * normals[v].y + 0.5f;
        st[3 * v + 2] = 0.0f;
    }
    return st;
}

float* normalColours(const Vec3* normals, int32_t vertexCount) {
    float* c = (float*)malloc(sizeof(float) * 3 * (size_t)(vertexCount > 0 ? vertexCount : 1));
    for (int32_t v = 0; v < vertexCount; v++) {
        c[3 * v] = 0.5f * normals[v].x + 0.5f;
        c[3 * v + 1] = 0.5f * normals[v].y + 0.5f;
        c[3 * v + 2] = 0.5f * normals[v].z + 0.5f;
    }
    return c;
}

void computeMeshTangents(Mesh* mesh) {
    int32_t count = mesh->vertexCount;
    size_t n = (size_t)(count > 0 ? count : 1);
    Vec3* T = (Vec3*)calloc(n, sizeof(Vec3));
    Vec3* B = (Vec3*)calloc(n, sizeof(Vec3));
    mesh->tangents = (float*)malloc(sizeof(float) * 4 * n);
    const Vec3* p = mesh->positions;
    const float* uv = mesh->texcoords;

    for (int32_t t = 0; t < mesh->triangleCount; t++) {
        const MeshFace* f = &mesh->faces[t];
        Vec3 e1 = vec3Sub(&p[f->i1], &p[f->i0]);
        Vec3 e2 = vec3Sub(&p[f->i2], &p[f->i0]);
        float ds1 = uv[3 * f->i1] - uv[3 * f->i0], dt1 = uv[3 * f->i1 + 1] - uv[3 * f->i0 + 1];
        float ds2 = uv[3 * f->i2] - uv[3 * f->i0], dt2 = uv[3 * f->i2 + 1] - uv[3 * f->i0 + 1];
        float r = 1.0f / (ds1 * dt2 - ds2 * dt1);
        // A triangle whose texture coordinates span no area has no texture direction; its
        // infinite factor would turn every corner's sums into NaN, so it adds nothing.
        if (!std::isfinite(r)) continue;
        Vec3 sdir = {r * (dt2 * e1.x - dt1 * e2.x), r * (dt2 * e1.y - dt1 * e2.y),
                     r * (dt2 * e1.z - dt1 * e2.z)};
        Vec3 tdir = {r * (ds1 * e2.x - ds2 * e1.x), r * (ds1 * e2.y - ds2 * e1.y),
                     r * (ds1 * e2.z - ds2 * e1.z)};
        const int32_t corner[3] = {f->i0, f->i1, f->i2};
        for (int32_t c : corner) {
            T[c] = vec3Add(&T[c], &sdir);
            B[c] = vec3Add(&B[c], &tdir);
        }
    }

    for (int32_t v = 0; v < count; v++) {
        const Vec3 nv = mesh->normals[v];
        float d = vec3Dot(&nv, &T[v]);
        Vec3 tan = {T[v].x - nv.x * d, T[v].y - nv.y * d, T[v].z - nv.z * d};
        vec3Normalise(&tan);
        if (!isFiniteVec(&tan)) {
            // No texture direction at this vertex: any unit vector across the normal will do.
            tan = fabsf(nv.x) < 0.9f ? Vec3{0, -nv.z, nv.y} : Vec3{nv.z, 0, -nv.x};
            vec3Normalise(&tan);
        }
        Vec3 c = vec3Cross(&nv, &T[v]);
        float h = vec3Dot(&c, &B[v]);
        float* out = &mesh->tangents[4 * v];
        out[0] = tan.x;
        out[1] = tan.y;
        out[2] = tan.z;
        out[3] = h < 0 ? 1.0f : -1.0f;
    }
    free(T);
    free(B);
}
