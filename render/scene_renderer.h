#pragma once
// Draws the 3D view of an Engine through one camera: the sky gradient of the active scene's
// look, every active mesh renderer of the loaded scenes with its first material, the voxel cubes
// of the entity world as instances of one cube (a draw call or two for thousands), a soft
// directional light with a shadow map and a hemisphere fill, a filmic curve with the scene's
// grade and haze, thin dark rims on outlined meshes, particles as camera-facing quads (small
// cubes, in the debris' style) and world-space images
// (emoji over the characters' heads) as picture billboards. What to draw is gathered first
// (scene_frame.h, no GL); the passes here only draw that list.

#include "engine/assets/colour.h"
#include "engine/math/math.h"
#include "render/gl_program.h"
#include "render/mesh_cache.h"
#include "render/scene_frame.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class Engine;
class Mesh;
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
    int batched = 0;    ///< of those, drawn merged in the still scenery's one mesh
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

    /// Gathers what `camera` sees of `engine` and draws it with `cubes` into the bound
    /// framebuffer of `width`×`height` pixels. `viewOffset` moves the camera in its own space
    /// (the haptic shake).
    void Draw(engine::Engine& engine, const engine::Camera* camera,
              const std::vector<CubeInstance>& cubes, TextureCache& textures, int width, int height,
              const engine::Vec3& viewOffset = engine::Vec3(0.0f));
    /// Draws a gathered frame with `cubes` into the bound framebuffer.
    void DrawFrame(const SceneFrame& scene, const std::vector<CubeInstance>& cubes,
                   TextureCache& textures, int width, int height);

    [[nodiscard]] const SceneFrameStats& Stats() const noexcept { return stats; }

private:
    struct GpuMesh {
        GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
        engine::Vec3 boundsMin{0.0f}, boundsMax{0.0f}; ///< the mesh's own box (outlines grow it)
    };
    /// A mesh item with its GPU copy, as the passes draw it.
    struct MeshDraw {
        const GpuMesh* mesh;
        const MeshDrawItem* item;
    };

    // --- GPU copies ---
    static void FillGpuMesh(GpuMesh& gpu, const engine::Mesh& mesh);
    static void FreeGpuMesh(GpuMesh& gpu);
    [[nodiscard]] std::vector<MeshDraw> UploadMeshes(const std::vector<MeshDrawItem>& items);
    /// The opaque items' draws: the still scenery merged into one mesh (rebuilt when what it
    /// holds changes), the rest one by one.
    [[nodiscard]] std::vector<MeshDraw> UploadOpaque(const std::vector<MeshDrawItem>& items);
    struct StillBatch;
    void RebuildStillScenery(StillBatch& batch);
    void UploadCubes(const std::vector<CubeInstance>& cubes);

    // --- passes ---
    void ClearTarget(int width, int height);
    void DrawSky(const SceneFrame& scene);
    void DrawShadowPass(const std::vector<MeshDraw>& draws, std::size_t cubeCount,
                        const SunLight& light);
    void DrawSolidsAndBlended(const std::vector<MeshDraw>& opaque,
                              const std::vector<MeshDraw>& blended, std::size_t cubeCount,
                              const SceneFrame& scene);
    void DrawMeshes(const std::vector<MeshDraw>& draws, bool blended, const SceneFrame& scene);
    void DrawOutlines(const std::vector<MeshDraw>& draws, const SceneFrame& scene);
    void DrawCubes(std::size_t cubeCount, const SceneFrame& scene);
    void SetLightUniforms(const GlProgram& program, const SceneFrame& scene);
    void DrawParticles(const SceneFrame& scene);
    void DrawBillboards(const SceneFrame& scene, TextureCache& textures);

    SceneRendererDef def;
    SceneFrameStats stats;
    std::uint64_t frame = 0;

    GlProgram skyProgram, litProgram, litInstancedProgram, depthProgram, depthInstancedProgram,
        outlineProgram, particleProgram, billboardProgram;
    GLuint emptyVertexArray = 0; // the sky's triangle comes from gl_VertexID
    GLuint cubeVertexArray = 0, cubeVertexBuffer = 0, cubeIndexBuffer = 0, cubeInstanceBuffer = 0;
    GLsizei cubeIndexCount = 0;
    std::size_t cubeInstanceCapacity = 0;
    GLuint quadVertexArray = 0, quadVertexBuffer = 0; // particles and billboards, rebuilt per frame
    GLuint shadowTexture = 0, shadowFramebuffer = 0;
    MeshCache<GpuMesh> meshes; // by mesh identity; entries undrawn for a while are freed

    // The still scenery: lit, opaque, unoutlined, unglowing meshes that have never moved since
    // they were first drawn, merged into one mesh so that a dressed arena costs a draw call,
    // not hundreds (and one more in the shadow pass).
    struct Placement {
        engine::Mat4 model{1.0f};
        std::uint64_t movedAt = 0; // frame of the first change; 0: never seen moving
        std::uint64_t seenAt = 0;
    };
    std::unordered_map<const void*, Placement> placements; // by mesh renderer
    struct StillBatch {
        engine::Vec3 emissive{0.0f}; // one merged mesh per glow: the shader adds it per draw
        std::vector<const MeshDrawItem*> items; // this frame's
        std::uint64_t signature = 0, builtSignature = 0;
        GpuMesh gpu;
        MeshDrawItem item; // identity placement, white, the batch's glow
    };
    std::vector<StillBatch> stillBatches;
};

} // namespace render
