#pragma once
// What one frame of the 3D view shows, gathered from an Engine's loaded scenes without the
// graphics API: the camera's matrices, the sun with its shadow box, the mesh renderers to draw
// with their first material, the particles and the pictures standing in the world. The scene
// renderer draws this list; tests read it without a display.

#include "engine/assets/colour.h"
#include "engine/math/math.h"
#include "engine/ui/ui_shape.h"

#include <vector>

namespace engine {
class Camera;
class Engine;
class Mesh;
struct Sprite;
} // namespace engine

namespace render {

/// Where the box that casts and takes shadows sits around the view.
struct ShadowBoxDef {
    float radius = 18.0f;        ///< units around the view's focus
    float focusDistance = 10.0f; ///< units in front of the camera the box centres on
};

/// The scene's sun as the shaders take it.
struct SunLight {
    engine::Vec3 direction{0.3f, -1.0f, 0.4f}; ///< unit, the way the light travels
    engine::Vec3 colour{1.0f};                 ///< the light's colour times its intensity
    engine::Vec3 ambient{0.4f};                ///< the scene look's ambient colour
    engine::Mat4 viewProjection{1.0f};         ///< world to the shadow map's clip space
};

/// One mesh renderer to draw, its first material resolved.
struct MeshDrawItem {
    const engine::Mesh* mesh = nullptr; ///< the renderer's, alive for the frame; never empty
    engine::Mat4 model{1.0f};           ///< the object's local to world
    engine::Colour colour;              ///< the material's; alpha below 1 blends
    engine::Vec3 emissive{0.0f};        ///< the material's emissive colour times its alpha
    bool flat = false;                  ///< unlit, and casts no shadow
    float depth = 0.0f;                 ///< view-space z of the object's origin
};

/// One live particle: a square facing the camera.
struct ParticleDrawItem {
    engine::Vec3 centre{0.0f};
    float halfSize = 0.0f; ///< units from the centre to a side
    engine::Colour colour;
};

/// One image outside any canvas: a picture standing in the world, facing the camera.
struct BillboardDrawItem {
    const engine::Sprite* sprite = nullptr; ///< the picture; null draws `shape`
    engine::UiShape shape = engine::UiShape::Rectangle;
    engine::Vec3 centre{0.0f};
    engine::Vec2 halfSize{0.0f}; ///< units to the side and up, from the object's scale
    engine::Colour colour;       ///< the image's, its alpha times the groups' above it
    float depth = 0.0f;          ///< view-space z of the centre
};

/// Everything one frame of the 3D view draws besides the voxel cubes (the app gathers those).
struct SceneFrame {
    engine::Colour sky;     ///< the active scene's look, or the look's defaults
    bool hasCamera = false; ///< false: only the sky is drawn, everything below stays empty
    engine::Mat4 view{1.0f};
    engine::Mat4 viewProjection{1.0f};
    SunLight light;
    std::vector<MeshDrawItem> opaque;          ///< in the order the scenes hold them
    std::vector<MeshDrawItem> blended;         ///< far to near
    std::vector<ParticleDrawItem> particles;   ///< system by system, in emission order
    std::vector<BillboardDrawItem> billboards; ///< far to near
};

/// What `camera` (null: none yet) sees of `engine`'s loaded scenes: enabled behaviours on active
/// objects only. `viewOffset` moves the camera in its own space (the haptic shake).
[[nodiscard]] SceneFrame GatherSceneFrame(engine::Engine& engine, const engine::Camera* camera,
                                          const ShadowBoxDef& shadowBox,
                                          const engine::Vec3& viewOffset = engine::Vec3(0.0f));

} // namespace render
