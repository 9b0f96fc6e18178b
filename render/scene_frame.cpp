// Gathering a frame of the 3D view from the scenes: a walk over their behaviours, no GL.
#include "render/scene_frame.h"

#include "engine/core/engine.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/directional_light.h"
#include "engine/render_data/mesh.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/render_data/particle_system.h"
#include "engine/render_data/presentation.h"
#include "engine/render_data/scene_look.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace render {
namespace {

using engine::Colour;
using engine::Mat4;
using engine::Vec3;

// Joins the lists of the loaded scenes in the order the engine holds them, so results keep scene
// order and are empty when nothing matches. The pointers are borrowed from the scenes; use them
// within the frame and don't store them.
template <typename T> std::vector<T*> CollectFromScenes(engine::Engine& engine) {
    std::vector<T*> found;
    for (const auto& scene : engine.Scenes()) {
        if (!scene->IsLoaded()) continue;
        auto part = scene->FindBehaviours<T>();
        found.insert(found.end(), part.begin(), part.end());
    }
    return found;
}

/// Sorts far to near, for blending back to front.
template <typename Item> void SortFarToNear(std::vector<Item>& items) {
    // std::sort is not stable, so two items of equal depth may come out in either order.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.depth > b.depth; });
}

/// The sun: the first enabled light, the active scene's before the others.
SunLight FindSun(engine::Engine& engine, const engine::SceneLook& look) {
    SunLight light;
    light.ambient = Vec3(look.ambientColour.r, look.ambientColour.g, look.ambientColour.b);
    const Colour ground = look.GroundBounce();
    light.ground = Vec3(ground.r, ground.g, ground.b);
    // Without an enabled light the scene is still lit: this grey colour and SunLight's default
    // direction stay in place.
    light.colour = Vec3(0.75f);
    auto lights = engine.ActiveScene().FindBehaviours<engine::DirectionalLight>();
    if (lights.empty()) lights = CollectFromScenes<engine::DirectionalLight>(engine);
    for (const engine::DirectionalLight* l : lights) {
        if (!l->IsEnabled()) continue;
        light.direction = glm::normalize(l->Direction());
        light.colour = Vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
        break;
    }
    // Matters when no light was taken: the default (0.3, -1, 0.4) has length about 1.12, while the
    // shadow box and the shaders take a unit vector. A direction already normalised above is
    // unchanged.
    light.direction = glm::normalize(light.direction);
    return light;
}

/// The shadow box follows the view: centred a little in front of the camera.
Mat4 ShadowViewProjection(const engine::Camera& camera, const Vec3& lightDirection,
                          const ShadowBoxDef& box) {
    const engine::SceneObject& eye = camera.Object();
    const Vec3 focus = eye.Position() + eye.Forward() * box.focusDistance;
    // lookAt builds its axes from a cross product with `up`, which collapses when the light runs
    // parallel to it. Above 0.95, within about 18 degrees of vertical, the world's forward takes
    // over.
    const Vec3 up = std::abs(lightDirection.y) > 0.95f ? engine::WorldForward : engine::WorldUp;
    const float r = box.radius;
    // The light's eye stands two radii back from the focus, and the depth range reaches four
    // radii, so the focus lies halfway. With a radius of 18 the eye is 36 units back and the far
    // plane at 72. The NO projection gives depths from -1 to 1, as GL clips them.
    const Mat4 lightView = glm::lookAtLH(focus - lightDirection * (r * 2.0f), focus, up);
    return glm::orthoLH_NO(-r, r, -r, r, 0.05f, r * 4.0f) * lightView;
}

/// The object's local to world as the presentation shows it: a raised arm (the nearest raised
/// part above it) turns everything below it about its own origin.
Mat4 ShownLocalToWorld(const engine::SceneObject& object, const engine::Presentation* shown) {
    const Mat4 model = object.LocalToWorld();
    if (shown == nullptr) return model;
    // The walk starts at the object itself and ends at the first raised part, so raises further up
    // the chain are not added.
    for (const engine::SceneObject* at = &object; at != nullptr; at = at->Parent()) {
        const engine::Quat raise = shown->RaiseOf(*at);
        if (raise == engine::IdentityRotation) continue;
        const Mat4 part = at->LocalToWorld();
        // Read from the right: world to the part's own space, the turn there, then back to the
        // world. If the object is itself the raised part, this comes to its model matrix times the
        // turn.
        return part * glm::mat4_cast(raise) * glm::inverse(part) * model;
    }
    return model;
}

void GatherMeshes(engine::Engine& engine, SceneFrame& frame) {
    // Stands in for a renderer without a material. The draw item copies its values and keeps no
    // pointer to it, so it may end with this function.
    const engine::Material fallback{Colour{0.8f, 0.8f, 0.8f, 1.0f}};
    const engine::Presentation* shown = engine.FindModule<engine::Presentation>();
    for (const engine::MeshRenderer* renderer : CollectFromScenes<engine::MeshRenderer>(engine)) {
        if (!renderer->IsEnabled()) continue;
        const engine::Mesh& mesh = renderer->GetMesh();
        if (mesh.Indices().empty()) continue;
        const engine::Material* material = renderer->FirstMaterial();
        if (material == nullptr) material = &fallback;
        const Mat4 model = ShownLocalToWorld(renderer->Object(), shown);
        // Column 3 of the model matrix is the object's origin in the world; its view-space z
        // becomes the depth the blended list is sorted by.
        const engine::Vec4 inView = frame.view * model[3];
        MeshDrawItem item{&mesh,
                          model,
                          material->colour,
                          Vec3(material->emissive.r, material->emissive.g, material->emissive.b) *
                              material->emissive.a,
                          material->shading == engine::Shading::Flat,
                          material->outline,
                          inView.z,
                          renderer};
        if (shown != nullptr) {
            // A struck character's flash, an enemy's growing red as its blow nears.
            const Colour over = shown->LookOf(renderer->Object()).overlay;
            if (over.a > 0.0f) {
                const Vec3 tint(over.r, over.g, over.b);
                const Vec3 base(item.colour.r, item.colour.g, item.colour.b);
                // A blend towards the tint by the overlay's alpha: base 0.2, tint 1.0 and alpha
                // 0.5 give 0.6, and the emissive gains 0.35. The item's own alpha is kept, so a
                // flash does not make a solid mesh blended.
                const Vec3 mixed = base + (tint - base) * over.a;
                item.colour = Colour{mixed.x, mixed.y, mixed.z, item.colour.a};
                item.emissive += tint * (0.7f * over.a);
            }
        }
        (material->colour.a < 0.999f ? frame.blended : frame.opaque).push_back(item);
    }
    // The opaque list stays in scene order, since the depth buffer sorts it out. The depth is one
    // value per object, so large blended meshes that cross are ordered by their origins alone.
    SortFarToNear(frame.blended);
}

void GatherParticles(engine::Engine& engine, SceneFrame& frame) {
    for (const engine::ParticleSystem* system : CollectFromScenes<engine::ParticleSystem>(engine)) {
        if (!system->IsEnabled()) continue;
        for (const engine::Particle& p : system->Particles()) {
            const float half = system->SizeOf(p) * 0.5f;
            if (half <= 0.0f) continue;
            frame.particles.push_back({p.position, half, system->ColourOf(p)});
        }
    }
    // The trails of thrown weapons: a streak of small bright squares, thinning as it ages.
    const engine::Presentation* shown = engine.FindModule<engine::Presentation>();
    if (shown == nullptr) return;
    constexpr float spacing = 0.09f; // units between two squares of a streak
    shown->ForEachTrail([&](const std::vector<engine::TrailPoint>& points) {
        // Starts at the second point because a streak lies between neighbours; a trail of one
        // point draws nothing.
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Vec3 from = points[i - 1].position, to = points[i].position;
            const float youngAge = shown->AgeOf(points[i]), oldAge = shown->AgeOf(points[i - 1]);
            // A gap of 0.5 units gives 5 squares. At least one is placed even where two points
            // coincide, and at most 64, so a long jump spreads its squares wider instead of
            // flooding the list.
            const int steps = std::clamp(static_cast<int>(glm::length(to - from) / spacing), 1, 64);
            for (int k = 0; k < steps; ++k) {
                // `t` stops short of 1, as the next pair begins at that same point and would put a
                // second square there.
                const float t = static_cast<float>(k) / static_cast<float>(steps);
                // Age runs linearly between the two points: ages 0.6 and 0.2 at t = 0.5 give a
                // life of 0.6, hence a half size of 0.039 and an alpha of 0.54.
                const float life = 1.0f - (oldAge + (youngAge - oldAge) * t);
                if (life <= 0.0f) continue;
                frame.particles.push_back({from + (to - from) * t, 0.065f * life,
                                           Colour{1.0f, 0.97f, 0.85f, 0.9f * life}});
            }
        }
    });
}

void GatherBillboards(engine::Engine& engine, SceneFrame& frame) {
    for (const engine::Image* image : CollectFromScenes<engine::Image>(engine)) {
        // An image outside any canvas stands in the world.
        if (!image->IsEnabled() ||
            image->Object().FindBehaviourInParents<engine::Canvas>() != nullptr)
            continue;
        const engine::SceneObject& object = image->Object();
        Colour colour = image->colour;
        colour.a *= engine::GroupAlpha(object);
        if (colour.a <= 0.0f) continue;
        const Vec3 scale = object.LossyScale();
        // The picture is a unit square sized by the object's world scale: a scale of 2 by 1 gives
        // half sizes 1 and 0.5. The absolute value keeps a mirrored object's size positive.
        frame.billboards.push_back(
            {image->sprite.Get(), image->shape, object.Position(),
             engine::Vec2(0.5f * std::abs(scale.x), 0.5f * std::abs(scale.y)), colour,
             (frame.view * engine::Vec4(object.Position(), 1.0f)).z});
    }
    SortFarToNear(frame.billboards);
}

} // namespace

// The order of the steps counts: the look feeds the sun, the sun's direction places the shadow
// box, and the gathering functions read `frame.view` for their depths, so the view must be set
// before them.
SceneFrame GatherSceneFrame(engine::Engine& engine, const engine::Camera* camera,
                            const ShadowBoxDef& shadowBox, const Vec3& viewOffset) {
    SceneFrame frame;
    const engine::SceneLook defaults;
    const engine::SceneLook* look = engine::FindSceneLook(engine.ActiveScene());
    if (look == nullptr) look = &defaults;
    frame.sky = look->skyColour;
    frame.look = {look->Horizon(),
                  look->fogStart,
                  look->fogEnd,
                  look->fogHeight,
                  look->exposure,
                  look->saturation,
                  Vec3(look->shadowTint.r, look->shadowTint.g, look->shadowTint.b)};
    if (camera == nullptr) return frame;

    frame.hasCamera = true;
    // Applied after the camera's own matrix, so the offset is along the camera's axes. Moving the
    // camera one way is moving the world the other, hence the minus sign.
    frame.view = glm::translate(Mat4(1.0f), -viewOffset) * camera->ViewMatrix();
    // The last column of the inverse view is the eye's place in the world, with the offset
    // included.
    frame.eye = Vec3(glm::inverse(frame.view)[3]);
    frame.viewProjection = camera->ProjectionMatrix() * frame.view;
    frame.light = FindSun(engine, *look);
    // Takes the camera itself, not `frame.view`, so `viewOffset` does not move the shadow box.
    frame.light.viewProjection = ShadowViewProjection(*camera, frame.light.direction, shadowBox);
    GatherMeshes(engine, frame);
    GatherParticles(engine, frame);
    GatherBillboards(engine, frame);
    return frame;
}

} // namespace render
