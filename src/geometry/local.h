// Shared by the geometry files only.
#pragma once
#include "geometry/geometry.h"

// Compiles the mesh's arrays into display list `list` with every client array it has.
void compileMeshList(uint32_t list, const Vec3* positions, const Vec3* normals,
                     const float* texcoords, const float* colours, const int32_t* indices,
                     int32_t vertexCount, int32_t triangleCount, const float* tangents);
