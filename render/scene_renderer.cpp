// The 3D view: sky, shadow pass, opaque meshes and cubes, blended meshes, particles, billboards.
#include "render/scene_renderer.h"

#include "engine/core/engine.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/directional_light.h"
#include "engine/render_data/mesh.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/render_data/particle_system.h"
#include "engine/render_data/scene_look.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "render/scene_shaders.h"
#include "render/texture_cache.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>

namespace render {
namespace {

using engine::Colour;
using engine::Mat4;
using engine::Vec3;

constexpr const char* InstancedLine = "#version 300 es\n#define INSTANCED 1\n";
constexpr const char* PlainLine = "#version 300 es\n";

struct QuadVertex {
    float position[3];
    float uv[2];
    float colour[4];
};

/// A cheap summary of a mesh's data: counts and a few sampled positions.
std::uint64_t Fingerprint(const engine::Mesh& mesh) {
    std::uint64_t h = 1469598103934665603ull ^ (mesh.vertices.size() * 31 + mesh.indices.size());
    const std::size_t n = mesh.vertices.size();
    for (std::size_t i : {std::size_t{0}, n / 2, n > 0 ? n - 1 : 0}) {
        if (i >= n) continue;
        std::uint32_t bits[3];
        std::memcpy(bits, &mesh.vertices[i].position, sizeof bits);
        for (std::uint32_t b : bits)
            h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

void VertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(engine::MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::MeshVertex, colour)));
}

void QuadLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, colour)));
}

void PushQuad(std::vector<QuadVertex>& out, const Vec3& centre, const Vec3& right, const Vec3& up,
              const Colour& c) {
    const Vec3 corners[4] = {centre - right - up, centre + right - up, centre + right + up,
                             centre - right + up};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}}; // pictures are stored top row first
    for (int i : {0, 1, 2, 0, 2, 3}) {
        out.push_back({{corners[i].x, corners[i].y, corners[i].z},
                       {uvs[i][0], uvs[i][1]},
                       {c.r, c.g, c.b, c.a}});
    }
}

template <typename T> std::vector<T*> CollectFromScenes(engine::Engine& engine) {
    std::vector<T*> found;
    for (const auto& scene : engine.Scenes()) {
        if (!scene->IsLoaded()) continue;
        auto part = scene->FindBehaviours<T>();
        found.insert(found.end(), part.begin(), part.end());
    }
    return found;
}

} // namespace

SceneRenderer::~SceneRenderer() {
    for (auto& [key, m] : meshes) {
        glDeleteVertexArrays(1, &m.vertexArray);
        glDeleteBuffers(1, &m.vertexBuffer);
        glDeleteBuffers(1, &m.indexBuffer);
    }
    const GLuint arrays[] = {emptyVertexArray, cubeVertexArray, quadVertexArray};
    glDeleteVertexArrays(3, arrays);
    const GLuint buffers[] = {cubeVertexBuffer, cubeIndexBuffer, cubeInstanceBuffer,
                              quadVertexBuffer};
    glDeleteBuffers(4, buffers);
    if (shadowFramebuffer != 0) glDeleteFramebuffers(1, &shadowFramebuffer);
    if (shadowTexture != 0) glDeleteTextures(1, &shadowTexture);
}

bool SceneRenderer::Initialise(std::string& error) {
    const std::string instanced = std::string(InstancedLine);
    const std::string plain = std::string(PlainLine);
    if (!skyProgram.Build("sky", shaders::Sky, shaders::SkyFragment, error) ||
        !litProgram.Build("lit", plain + shaders::LitVertex, shaders::LitFragment, error) ||
        !litInstancedProgram.Build("lit instanced", instanced + shaders::LitVertex,
                                   shaders::LitFragment, error) ||
        !depthProgram.Build("shadow depth", plain + shaders::DepthVertex, shaders::DepthFragment,
                            error) ||
        !depthInstancedProgram.Build("shadow depth instanced", instanced + shaders::DepthVertex,
                                     shaders::DepthFragment, error) ||
        !particleProgram.Build("particles", shaders::QuadVertex, shaders::ParticleFragment,
                               error) ||
        !billboardProgram.Build("billboards", shaders::QuadVertex, shaders::BillboardFragment,
                                error)) {
        return false;
    }
    glGenVertexArrays(1, &emptyVertexArray);

    // One unit cube shared by every voxel instance; per-instance model matrix and colour.
    const engine::Mesh cube = engine::MakeBox();
    glGenVertexArrays(1, &cubeVertexArray);
    glBindVertexArray(cubeVertexArray);
    glGenBuffers(1, &cubeVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(cube.vertices.size() * sizeof(engine::MeshVertex)),
                 cube.vertices.data(), GL_STATIC_DRAW);
    VertexLayout();
    glGenBuffers(1, &cubeIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(cube.indices.size() * sizeof(std::uint32_t)),
                 cube.indices.data(), GL_STATIC_DRAW);
    cubeIndexCount = static_cast<GLsizei>(cube.indices.size());
    glGenBuffers(1, &cubeInstanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cubeInstanceBuffer);
    const auto instanceStride = static_cast<GLsizei>(sizeof(CubeInstance));
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(3 + column);
        glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, instanceStride,
                              reinterpret_cast<const void*>(offsetof(CubeInstance, model) +
                                                            column * sizeof(engine::Vec4)));
        glVertexAttribDivisor(3 + column, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, instanceStride,
                          reinterpret_cast<const void*>(offsetof(CubeInstance, colour)));
    glVertexAttribDivisor(7, 1);

    glGenVertexArrays(1, &quadVertexArray);
    glBindVertexArray(quadVertexArray);
    glGenBuffers(1, &quadVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    QuadLayout();
    glBindVertexArray(0);

    if (def.shadowMapSize > 0) {
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, def.shadowMapSize, def.shadowMapSize,
                     0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture,
                               0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) { // shadows are a nicety: go on without them
            glDeleteFramebuffers(1, &shadowFramebuffer);
            glDeleteTextures(1, &shadowTexture);
            shadowFramebuffer = shadowTexture = 0;
        }
    }
    return true;
}

SceneRenderer::GpuMesh& SceneRenderer::Upload(const engine::Mesh& mesh) {
    const std::uint64_t print = Fingerprint(mesh);
    GpuMesh& gpu = meshes[&mesh];
    gpu.lastUsedFrame = frame;
    if (gpu.vertexArray != 0 && gpu.fingerprint == print && gpu.vertexCount == mesh.vertices.size())
        return gpu;
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(engine::MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    VertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.vertexCount = mesh.vertices.size();
    gpu.fingerprint = print;
    return gpu;
}

void SceneRenderer::ReleaseUnused() {
    // Meshes of destroyed renderers: dropped after two seconds at 60 frames a second unseen.
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastUsedFrame > 120) {
            glDeleteVertexArrays(1, &it->second.vertexArray);
            glDeleteBuffers(1, &it->second.vertexBuffer);
            glDeleteBuffers(1, &it->second.indexBuffer);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::Draw(engine::Engine& engine, const engine::Camera* camera,
                         const std::vector<CubeInstance>& cubes, TextureCache& textures, int width,
                         int height, const Vec3& viewOffset) {
    ++frame;
    stats = {};
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const engine::SceneLook* look = engine::FindSceneLook(engine.ActiveScene());
    const engine::SceneLook defaults;
    if (look == nullptr) look = &defaults;
    DrawSky(look->skyColour);
    if (camera == nullptr) return; // nothing to look through yet: the sky alone

    const Mat4 view = glm::translate(Mat4(1.0f), -viewOffset) * camera->ViewMatrix();
    const Mat4 viewProjection = camera->ProjectionMatrix() * view;

    // The sun: the first active light, the active scene's before the others.
    light = {};
    light.ambient = Vec3(look->ambientColour.r, look->ambientColour.g, look->ambientColour.b);
    light.colour = Vec3(0.75f);
    {
        auto lights = engine.ActiveScene().FindBehaviours<engine::DirectionalLight>();
        if (lights.empty()) lights = CollectFromScenes<engine::DirectionalLight>(engine);
        for (const engine::DirectionalLight* l : lights) {
            if (!l->IsEnabled()) continue;
            light.direction = glm::normalize(l->Direction());
            light.colour = Vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
            break;
        }
        light.direction = glm::normalize(light.direction);
    }
    // The shadow box follows the view: centred a little in front of the camera.
    {
        const engine::SceneObject& eye = camera->Object();
        const Vec3 focus = eye.Position() + eye.Forward() * def.shadowFocusDistance;
        const Vec3 up =
            std::abs(light.direction.y) > 0.95f ? engine::WorldForward : engine::WorldUp;
        const float r = def.shadowRadius;
        const Mat4 lightView = glm::lookAtLH(focus - light.direction * (r * 2.0f), focus, up);
        light.viewProjection = glm::orthoLH_NO(-r, r, -r, r, 0.05f, r * 4.0f) * lightView;
    }

    // Gather the mesh renderers.
    std::vector<MeshDraw> opaque, blended;
    for (const engine::MeshRenderer* renderer : CollectFromScenes<engine::MeshRenderer>(engine)) {
        if (!renderer->IsEnabled()) continue;
        const engine::Mesh& mesh = renderer->GetMesh();
        if (mesh.indices.empty()) continue;
        const engine::Material* material = renderer->FirstMaterial();
        const engine::Material fallback{Colour{0.8f, 0.8f, 0.8f, 1.0f}};
        if (material == nullptr) material = &fallback;
        const Mat4 model = renderer->Object().LocalToWorld();
        const engine::Vec4 inView = view * model[3];
        MeshDraw draw{&Upload(mesh),
                      model,
                      material->colour,
                      Vec3(material->emissive.r, material->emissive.g, material->emissive.b) *
                          material->emissive.a,
                      material->shading == engine::Shading::Flat,
                      inView.z};
        (material->colour.a < 0.999f ? blended : opaque).push_back(draw);
    }
    std::sort(blended.begin(), blended.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });

    // Cube instances go up in one buffer.
    glBindBuffer(GL_ARRAY_BUFFER, cubeInstanceBuffer);
    if (cubes.size() > cubeInstanceCapacity) {
        cubeInstanceCapacity = std::max(cubes.size(), cubeInstanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(cubeInstanceCapacity * sizeof(CubeInstance)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (!cubes.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(cubes.size() * sizeof(CubeInstance)), cubes.data());
    }

    if (shadowFramebuffer != 0) {
        DrawShadowPass(opaque, cubes.size());
        glViewport(0, 0, width, height);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes wind counter-clockwise seen from outside in the left-handed world; through the
    // camera's mirror-free projection that is clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawMeshes(opaque, false, viewProjection);
    DrawCubes(cubes.size(), viewProjection);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawMeshes(blended, true, viewProjection);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_FALSE);
    DrawParticles(engine, view, viewProjection);
    DrawBillboards(engine, textures, view, viewProjection);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    stats.cubes = static_cast<int>(cubes.size());
    ReleaseUnused();
}

void SceneRenderer::DrawSky(const Colour& sky) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    skyProgram.Use();
    glUniform3f(skyProgram.Uniform("uTop"), sky.r, sky.g, sky.b);
    // Towards the horizon the sky pales, as a hazy day does.
    glUniform3f(skyProgram.Uniform("uHorizon"), sky.r + (1.0f - sky.r) * 0.45f,
                sky.g + (1.0f - sky.g) * 0.45f, sky.b + (1.0f - sky.b) * 0.4f);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

void SceneRenderer::DrawShadowPass(const std::vector<MeshDraw>& draws, std::size_t cubeCount) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, def.shadowMapSize, def.shadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE); // thin and open meshes cast too
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    depthProgram.Use();
    glUniformMatrix4fv(depthProgram.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(light.viewProjection));
    const GLint modelAt = depthProgram.Uniform("uModel");
    for (const MeshDraw& d : draws) {
        if (d.flat) continue; // flat surfaces (the sky dome, markers) cast nothing
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(d.model));
        glBindVertexArray(d.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    if (cubeCount > 0) {
        depthInstancedProgram.Use();
        glUniformMatrix4fv(depthInstancedProgram.Uniform("uLightViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(light.viewProjection));
        glBindVertexArray(cubeVertexArray);
        glDrawElementsInstanced(GL_TRIANGLES, cubeIndexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(cubeCount));
        ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::SetLightUniforms(const GlProgram& program) {
    glUniform3fv(program.Uniform("uLightDirection"), 1, glm::value_ptr(light.direction));
    glUniform3fv(program.Uniform("uLightColour"), 1, glm::value_ptr(light.colour));
    glUniform3fv(program.Uniform("uAmbient"), 1, glm::value_ptr(light.ambient));
    glUniformMatrix4fv(program.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(light.viewProjection));
    glUniform1f(program.Uniform("uShadows"), shadowTexture != 0 ? 1.0f : 0.0f);
    glUniform1f(program.Uniform("uShadowTexel"),
                def.shadowMapSize > 0 ? 1.0f / static_cast<float>(def.shadowMapSize) : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glUniform1i(program.Uniform("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::DrawMeshes(const std::vector<MeshDraw>& draws, bool blended,
                               const Mat4& viewProjection) {
    if (draws.empty()) return;
    litProgram.Use();
    SetLightUniforms(litProgram);
    glUniformMatrix4fv(litProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    const GLint modelAt = litProgram.Uniform("uModel"), colourAt = litProgram.Uniform("uColour"),
                emissiveAt = litProgram.Uniform("uEmissive"), flatAt = litProgram.Uniform("uFlat");
    glDepthMask(blended ? GL_FALSE : GL_TRUE);
    for (const MeshDraw& d : draws) {
        // A mirrored placement turns the triangles' winding round.
        glFrontFace(glm::determinant(engine::Mat3(d.model)) < 0.0f ? GL_CCW : GL_CW);
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(d.model));
        glUniform4f(colourAt, d.colour.r, d.colour.g, d.colour.b, d.colour.a);
        glUniform3fv(emissiveAt, 1, glm::value_ptr(d.emissive));
        glUniform1f(flatAt, d.flat ? 1.0f : 0.0f);
        glBindVertexArray(d.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        ++stats.meshes;
    }
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawCubes(std::size_t cubeCount, const Mat4& viewProjection) {
    if (cubeCount == 0) return;
    litInstancedProgram.Use();
    SetLightUniforms(litInstancedProgram);
    glUniformMatrix4fv(litInstancedProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3f(litInstancedProgram.Uniform("uEmissive"), 0.0f, 0.0f, 0.0f);
    glUniform1f(litInstancedProgram.Uniform("uFlat"), 0.0f);
    glBindVertexArray(cubeVertexArray);
    glDrawElementsInstanced(GL_TRIANGLES, cubeIndexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(cubeCount));
    ++stats.drawCalls;
}

void SceneRenderer::DrawParticles(engine::Engine& engine, const Mat4& view,
                                  const Mat4& viewProjection) {
    // The camera's right and up in the world, so every quad faces it.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);
    std::vector<QuadVertex> quads;
    for (const engine::ParticleSystem* system : CollectFromScenes<engine::ParticleSystem>(engine)) {
        if (!system->IsEnabled()) continue;
        for (const engine::Particle& p : system->Particles()) {
            const float half = system->SizeOf(p) * 0.5f;
            if (half <= 0.0f) continue;
            PushQuad(quads, p.position, right * half, up * half, system->ColourOf(p));
        }
    }
    if (quads.empty()) return;
    particleProgram.Use();
    glUniformMatrix4fv(particleProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(quadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)),
                 quads.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    ++stats.drawCalls;
    stats.particles = static_cast<int>(quads.size() / 6);
}

void SceneRenderer::DrawBillboards(engine::Engine& engine, TextureCache& textures, const Mat4& view,
                                   const Mat4& viewProjection) {
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);
    struct Board {
        GLuint texture;
        float depth;
        std::vector<QuadVertex> quad;
    };
    std::vector<Board> boards;
    for (const engine::Image* image : CollectFromScenes<engine::Image>(engine)) {
        // An image outside any canvas stands in the world: a picture facing the camera.
        if (!image->IsEnabled() ||
            image->Object().FindBehaviourInParents<engine::Canvas>() != nullptr)
            continue;
        const engine::SceneObject& object = image->Object();
        const Vec3 scale = object.LossyScale();
        engine::Colour colour = image->colour;
        colour.a *= engine::GroupAlpha(object);
        if (colour.a <= 0.0f) continue;
        const GLuint texture = image->sprite ? textures.Sprite(image->sprite->file) : 0;
        Board board{texture != 0 ? texture : textures.ShapeMask(image->shape),
                    (view * engine::Vec4(object.Position(), 1.0f)).z,
                    {}};
        PushQuad(board.quad, object.Position(), right * (0.5f * std::abs(scale.x)),
                 up * (0.5f * std::abs(scale.y)), colour);
        boards.push_back(std::move(board));
    }
    if (boards.empty()) return;
    std::sort(boards.begin(), boards.end(),
              [](const Board& a, const Board& b) { return a.depth > b.depth; });
    billboardProgram.Use();
    glUniformMatrix4fv(billboardProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform1i(billboardProgram.Uniform("uPicture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    for (const Board& b : boards) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.quad.size() * sizeof(QuadVertex)),
                     b.quad.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.quad.size()));
        ++stats.drawCalls;
        ++stats.billboards;
    }
}

} // namespace render
