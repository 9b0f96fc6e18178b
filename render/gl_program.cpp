// Shader compilation and linking with readable errors.
#include "render/gl_program.h"

#include <vector>

namespace render {
namespace {

// Turns GLSL text into GL objects that GlProgram owns. Build compiles both stages through Compile,
// links them and stores the program only on success; a failure at any stage frees what was made
// and reports the log. An id of 0 means "nothing here" throughout, both for a shader that failed
// and for an empty or moved-from program. These calls need a current GL context, the destructor
// included.
GLuint Compile(GLenum kind, std::string_view source, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    // The length is passed explicitly because a string view need not end in a terminator.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint size = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    // At least one zeroed byte, so the buffer reads as an empty string when the driver has no log.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
    log = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
          buffer.data();
    glDeleteShader(shader);
    return 0;
}

} // namespace

GlProgram::~GlProgram() {
    if (id != 0) glDeleteProgram(id);
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // Without this test, moving a program onto itself would delete it.
    if (this != &other) {
        if (id != 0) glDeleteProgram(id);
        id = other.id;
        other.id = 0;
    }
    return *this;
}

bool GlProgram::Build(std::string_view name, std::string_view vertexSource,
                      std::string_view fragmentSource, std::string& error) {
    std::string log;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
    // Skipped after a vertex failure, so `log` still holds the vertex shader's message.
    const GLuint fragment = vertex != 0 ? Compile(GL_FRAGMENT_SHADER, fragmentSource, log) : 0;
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        error = std::string(name) + ": " + log;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion; it goes when the program does.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint size = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
        std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
        error = std::string(name) + ": link: " + buffer.data();
        glDeleteProgram(program);
        return false;
    }
    // The old program is dropped only now, so a failed rebuild leaves it usable. Uniform locations
    // belong to one program and must be looked up again after this.
    if (id != 0) glDeleteProgram(id);
    id = program;
    return true;
}

} // namespace render
