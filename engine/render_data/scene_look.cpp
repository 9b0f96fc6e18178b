/*
 * Supplies the colours a scene is drawn with: an authored horizon or ground colour wins when its
 * alpha is above zero, otherwise one is derived from the sky or ambient colour at each call. It
 * also picks which SceneLook of a scene applies and holds the directional light's field list and
 * direction.
 */
#include "engine/render_data/scene_look.h"

#include "engine/assets/field_visitor.h"
#include "engine/render_data/directional_light.h"
#include "engine/scene/scene.h"

namespace engine {

Colour SceneLook::Horizon() const noexcept {
    if (horizonColour.a > 0.0f) return horizonColour;
    // Towards the horizon the sky pales, as a hazy day does.
    return Colour{skyColour.r + (1.0f - skyColour.r) * 0.45f,
                  skyColour.g + (1.0f - skyColour.g) * 0.45f,
                  skyColour.b + (1.0f - skyColour.b) * 0.4f, 1.0f};
}

Colour SceneLook::GroundBounce() const noexcept {
    if (groundColour.a > 0.0f) return groundColour;
    return Colour{ambientColour.r * 0.55f, ambientColour.g * 0.5f, ambientColour.b * 0.45f, 1.0f};
}

void SceneLook::Fields(FieldVisitor& v) {
    v.Field("skyColour", skyColour);
    v.Field("horizonColour", horizonColour);
    v.Field("ambientColour", ambientColour);
    v.Field("groundColour", groundColour);
    v.Field("fogStart", fogStart);
    v.Field("fogEnd", fogEnd);
    v.Field("fogHeight", fogHeight);
    v.Field("exposure", exposure);
    v.Field("saturation", saturation);
    v.Field("shadowTint", shadowTint);
    v.Field("palette", palette);
}

const SceneLook* FindSceneLook(const Scene& scene) {
    // With several enabled looks, the first in depth-first order wins.
    for (const SceneLook* look : scene.FindBehaviours<SceneLook>()) {
        if (look->IsEnabled()) return look;
    }
    return nullptr;
}

Vec3 DirectionalLight::Direction() const {
    return Object().Forward();
}

void DirectionalLight::Fields(FieldVisitor& v) {
    v.Field("colour", colour);
    v.Field("intensity", intensity);
}

} // namespace engine
