// GLSL programs through the ARB shader-object interface; every failure is fatal and carries
// the driver's information log.
#include "postfx/postfx.h"
#include "render/glapi.h"

static char compileLog[1024];
static char linkLog[1024];

// type is GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB; programName is for the error text.
static uint32_t compileShader(unsigned type, const char* programName, const char* source) {
    GLhandleARB shader = vgl::glCreateShaderObjectARB(type);
    GLint length = 0;
    while (source[length]) length++;
    vgl::glShaderSourceARB(shader, 1, &source, &length);
    vgl::glCompileShaderARB(shader);
    GLint status = 0;
    vgl::glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    if (status) return shader;
    compileLog[0] = 0;
    vgl::glGetInfoLogARB(shader, sizeof compileLog, nullptr, compileLog);
    compileLog[sizeof compileLog - 1] = 0;
    fatalErrorf("Error compiling shader %s [%s]: %s", programName,
                type == GL_VERTEX_SHADER_ARB ? "VS" : "FS", compileLog);
    return (uint32_t)-1;
}

ShaderProgram buildShaderProgram(const char* programName, const char* vertexSource,
                                  const char* fragmentSource) {
    GLhandleARB program = vgl::glCreateProgramObjectARB();
    // The vertex stage first: when both fail, its error is the one reported.
    uint32_t vs = compileShader(GL_VERTEX_SHADER_ARB, programName, vertexSource);
    // A failed stage is reported and not attached, so a program that goes on (fatal errors
    // returning) fails to link instead of reaching the driver with a bogus handle.
    if (vs != (uint32_t)-1) vgl::glAttachObjectARB(program, vs);
    uint32_t fs = compileShader(GL_FRAGMENT_SHADER_ARB, programName, fragmentSource);
    if (fs != (uint32_t)-1) vgl::glAttachObjectARB(program, fs);
    vgl::glLinkProgramARB(program);
    GLint status = 0;
    vgl::glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (!status) {
        linkLog[0] = 0;
        vgl::glGetInfoLogARB(program, sizeof linkLog, nullptr, linkLog);
        linkLog[sizeof linkLog - 1] = 0;
        fatalErrorf("Error linking shader %s\n%s", programName, linkLog);
    }
    return program;
}
