// Display lists and client vertex arrays: every piece of geometry reaches GL through packed
// float arrays; static meshes are compiled once so drawing one costs a single glCallList.
#include "geometry/local.h"
#include "render/glapi.h"
#include "render/render.h"

void resetClientArrays() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // Unit 7 carries tangents; units 3..0 the texture coordinates. Unit 0 ends up selected.
    const GLenum units[] = {GL_TEXTURE7_ARB, GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB,
                            GL_TEXTURE0_ARB};
    for (GLenum unit : units) {
        vgl::glClientActiveTextureARB(unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void compileMeshList(uint32_t list, const Vec3* positions, const Vec3* normals,
                     const float* texcoords, const float* colours, const int32_t* indices,
                     int32_t vertexCount, int32_t triangleCount, const float* tangents) {
    (void)vertexCount;
    glPushAttrib(0x000fffff);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    resetClientArrays();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
    if (tangents) {
        vgl::glClientActiveTextureARB(GL_TEXTURE7_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(4, GL_FLOAT, 0, tangents);
    }
    if (texcoords) {
        // The same coordinates on every unit a multitextured draw may sample.
        const GLenum units[] = {GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB, GL_TEXTURE0_ARB};
        for (GLenum unit : units) {
            vgl::glClientActiveTextureARB(unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, 0, texcoords);
        }
    }
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, colours);
    }
    glNewList(list, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, 3 * triangleCount, GL_UNSIGNED_INT, indices);
    glEndList();
    glPopClientAttrib();
    glPopAttrib();
}

void drawMesh(const Mesh* mesh, uint32_t flags) {
    pushState();
    applyRenderFlags(flags);
    glCallList(mesh->displayList);
    popState();
}
