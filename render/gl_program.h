#pragma once
// OpenGL ES 3.0 shader programs: compiled from GLSL ES 3.00 text, with a clear error naming the
// program and the compiler's log when a shader does not build.

#include <GLES3/gl3.h>

#include <string>
#include <string_view>

namespace render {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete; // owns a GL object
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept : id(other.id) { other.id = 0; }
    GlProgram& operator=(GlProgram&& other) noexcept;

    /// Compiles and links; on failure returns false and sets `error` to "<name>: <log>".
    [[nodiscard]] bool Build(std::string_view name, std::string_view vertexSource,
                             std::string_view fragmentSource, std::string& error);
    [[nodiscard]] GLuint Id() const noexcept { return id; }
    /// Location of a uniform (-1 when the compiler removed it).
    [[nodiscard]] GLint Uniform(const char* uniformName) const {
        return glGetUniformLocation(id, uniformName);
    }
    void Use() const { glUseProgram(id); }

private:
    GLuint id = 0;
};

} // namespace render
