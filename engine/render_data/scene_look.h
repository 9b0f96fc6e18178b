#pragma once
// The look of a scene as a whole: the colour behind everything (the sky) and the ambient light
// that lit materials take everywhere. One per scene; the active scene's is used, else the
// defaults.

#include "engine/assets/colour.h"
#include "engine/scene/behaviour.h"

namespace engine {

class Scene;

class SceneLook : public Behaviour {
public:
    Colour skyColour{0.53f, 0.74f, 0.92f, 1.0f};
    Colour ambientColour{0.4f, 0.4f, 0.45f, 1.0f};

    void Fields(FieldVisitor& visitor) override;
};

/// The first active SceneLook of `scene`, or null (the renderer then uses SceneLook's defaults).
[[nodiscard]] const SceneLook* FindSceneLook(const Scene& scene);

} // namespace engine
