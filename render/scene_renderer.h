#pragma once
// Draws the 3D view of an Engine through one camera: the sky gradient of the active scene's
// look, every active mesh renderer of the loaded scenes with its first material, the voxel cubes
// of the entity world as instances of one cube (a draw call or two for thousands), a soft
// directional light with a shadow map, particles as camera-facing quads and world-space images
// (emoji over the characters' heads) as picture billboards.

#include "engine/assets/colour.h"
#include "engine/math/math.h"
#include "render/gl_program.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class Engine;
struct Mesh;
} // namespace engine

namespace render {

class TextureCache;

/// One voxel cube to draw: its placement (scale included) and colour.
struct CubeInstance {
    engine::Mat4 model{1.0f}; ///< unit cube centred on the origin to world
    engine::Colour colour;
};

/// Fills the list with the cubes to draw this frame (it arrives empty).
using CubeGatherer = std::function<void(std::vector<CubeInstance>&)>;

/// What one frame drew, for the developer panel and the benchmark.
struct SceneFrameStats {
    int drawCalls = 0;  ///< glDraw* calls, the shadow pass included
    int meshes = 0;     ///< mesh renderers drawn
    int cubes = 0;      ///< cube instances drawn
    int particles = 0;  ///< particle quads drawn
    int billboards = 0; ///< picture billboards drawn
};

struct SceneRendererDef {
    int shadowMapSize = 1024;          ///< texels across the shadow map; 0 turns shadows off
    float shadowRadius = 18.0f;        ///< units around the view's focus that cast and take shadows
    float shadowFocusDistance = 10.0f; ///< units in front of the camera the shadow box centres on
};

class SceneRenderer {
public:
    explicit SceneRenderer(const SceneRendererDef& def = {}) : def(def) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete; // owns GL objects
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Builds the shaders and buffers; the GL context must be current. False with `error` set
    /// when a shader does not build.
    [[nodiscard]] bool Initialise(std::string& error);

    /// Draws the frame into the bound framebuffer of `width`×`height` pixels. `viewOffset` moves
    /// the camera in its own space (the haptic shake).
    void Draw(engine::Engine& engine, const engine::Camera* camera,
              const std::vector<CubeInstance>& cubes, TextureCache& textures, int width, int height,
              const engine::Vec3& viewOffset = engine::Vec3(0.0f));

    [[nodiscard]] const SceneFrameStats& Stats() const noexcept { return stats; }

private:
    struct GpuMesh {
        GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
        std::size_t vertexCount = 0;
        std::uint64_t fingerprint = 0; // guards against a new mesh at a freed mesh's address
        std::uint64_t lastUsedFrame = 0;
    };
    struct MeshDraw {
        const GpuMesh* mesh;
        engine::Mat4 model;
        engine::Colour colour;
        engine::Vec3 emissive;
        bool flat;
        float depth; // view depth, for sorting blended surfaces
    };
    struct Light {
        engine::Vec3 direction{0.3f, -1.0f, 0.4f};
        engine::Vec3 colour{1.0f};
        engine::Vec3 ambient{0.4f};
        engine::Mat4 viewProjection{1.0f};
    };

    GpuMesh& Upload(const engine::Mesh& mesh);
    void ReleaseUnused();
    void DrawSky(const engine::Colour& sky);
    void DrawShadowPass(const std::vector<MeshDraw>& draws, std::size_t cubeCount);
    void DrawMeshes(const std::vector<MeshDraw>& draws, bool blended,
                    const engine::Mat4& viewProjection);
    void DrawCubes(std::size_t cubeCount, const engine::Mat4& viewProjection);
    void SetLightUniforms(const GlProgram& program);
    void DrawParticles(engine::Engine& engine, const engine::Mat4& view,
                       const engine::Mat4& viewProjection);
    void DrawBillboards(engine::Engine& engine, TextureCache& textures, const engine::Mat4& view,
                        const engine::Mat4& viewProjection);

    SceneRendererDef def;
    SceneFrameStats stats;
    std::uint64_t frame = 0;
    Light light;

    GlProgram skyProgram, litProgram, litInstancedProgram, depthProgram, depthInstancedProgram,
        particleProgram, billboardProgram;
    GLuint emptyVertexArray = 0; // the sky's triangle comes from gl_VertexID
    GLuint cubeVertexArray = 0, cubeVertexBuffer = 0, cubeIndexBuffer = 0, cubeInstanceBuffer = 0;
    GLsizei cubeIndexCount = 0;
    std::size_t cubeInstanceCapacity = 0;
    GLuint quadVertexArray = 0, quadVertexBuffer = 0; // particles and billboards, rebuilt per frame
    GLuint shadowTexture = 0, shadowFramebuffer = 0;
    std::unordered_map<const engine::Mesh*, GpuMesh> meshes;
};

} // namespace render
