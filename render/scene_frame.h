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

/// The scene's sun and fill light as the shaders take them.
struct SunLight {
    engine::Vec3 direction{0.3f, -1.0f, 0.4f}; ///< unit, the way the light travels
    engine::Vec3 colour{1.0f};                 ///< the light's colour times its intensity
    engine::Vec3 ambient{0.4f};                ///< the scene look's fill from the sky
    engine::Vec3 ground{0.2f};                 ///< the scene look's fill bounced from the ground
    engine::Mat4 viewProjection{1.0f};         ///< world to the shadow map's clip space
};

/// The rest of the scene look: the horizon, the haze and the grade.
struct PictureLook {
    engine::Colour horizon;        ///< the sky at the horizon; far surfaces fade into it
    float fogStart = 40.0f;        ///< units from the eye
    float fogEnd = 140.0f;         ///< units from the eye
    float fogHeight = 14.0f;       ///< units up over which the haze thins
    float exposure = 1.0f;         ///< before the filmic curve
    float saturation = 1.0f;       ///< the grade's colour strength
    engine::Vec3 shadowTint{0.0f}; ///< the grade's lift of the darks
};

/// One mesh renderer to draw, its first material resolved.
struct MeshDrawItem {
    const engine::Mesh* mesh = nullptr; ///< the renderer's, alive for the frame; never empty
    engine::Mat4 model{1.0f};           ///< the object's local to world
    engine::Colour colour;              ///< the material's; alpha below 1 blends
    engine::Vec3 emissive{0.0f};        ///< the material's emissive colour times its alpha
    bool flat = false;                  ///< unlit, and casts no shadow
    bool outline = false;               ///< drawn with a thin dark rim
    float depth = 0.0f;                 ///< view-space z of the object's origin
    const void* source = nullptr;       ///< the mesh renderer, as an identity across frames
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
    PictureLook look;       ///< the same look's horizon, haze and grade
    bool hasCamera = false; ///< false: only the sky is drawn, everything below stays empty
    engine::Vec3 eye{0.0f}; ///< the camera's place in the world (the haze is measured from it)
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
