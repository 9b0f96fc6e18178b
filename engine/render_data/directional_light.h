#pragma once
// A light from far away (the sun): it shines along its object's forward axis with a colour and
// an intensity. The renderer uses the first active one of the scene.

#include "engine/assets/colour.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

class DirectionalLight : public Behaviour {
public:
    Colour colour;
    float intensity = 1.0f;

    /// Direction the light travels, in world space.
    [[nodiscard]] Vec3 Direction() const;

    void Fields(FieldVisitor& visitor) override;
};

} // namespace engine
