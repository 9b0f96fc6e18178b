#include "engine/render_data/scene_look.h"

#include "engine/assets/field_visitor.h"
#include "engine/render_data/directional_light.h"
#include "engine/scene/scene.h"

namespace engine {

void SceneLook::Fields(FieldVisitor& v) {
    v.Field("skyColour", skyColour);
    v.Field("ambientColour", ambientColour);
}

const SceneLook* FindSceneLook(const Scene& scene) {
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
