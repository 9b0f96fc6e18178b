#pragma once
// The look of a scene as a whole: the sky (a gradient from the horizon up, with the sun's glow),
// the light that fills in from the sky above and bounces up from the ground, the haze that
// blends far surfaces into the horizon, the exposure and colour grade of the picture, and the
// palette the scene is dressed in. One per scene; the active scene's is used, else the defaults.

#include "engine/assets/colour.h"
#include "engine/scene/behaviour.h"

#include <vector>

namespace engine {

class Scene;

class SceneLook : public Behaviour {
public:
    Colour skyColour{0.53f, 0.74f, 0.92f, 1.0f}; ///< the sky overhead (the top of the screen)
    /// The sky at the horizon, also the colour far surfaces fade into; alpha 0: the sky colour
    /// paled towards white.
    Colour horizonColour{0.0f, 0.0f, 0.0f, 0.0f};
    Colour ambientColour{0.4f, 0.4f, 0.45f, 1.0f}; ///< fill light from the sky, on upward faces
    /// Fill light bounced up from the ground, on downward faces; alpha 0: a dim share of the
    /// ambient colour.
    Colour groundColour{0.0f, 0.0f, 0.0f, 0.0f};
    float fogStart = 40.0f;  ///< units from the camera where the haze begins
    float fogEnd = 140.0f;   ///< units from the camera where a surface is all horizon colour
    float fogHeight = 14.0f; ///< units up over which the haze thins (clouds stay clear)
    float exposure = 1.0f;   ///< scales the light before the filmic curve
    float saturation = 1.0f; ///< colour grade: 1 keeps the colours, above 1 strengthens them
    Colour shadowTint{0.0f, 0.0f, 0.0f, 1.0f}; ///< colour grade: lifts the darks towards it
    /// The scene's dressing colours (the content guide lists them); the picture tests hold the
    /// shown frame to them. The renderer does not read it.
    std::vector<Colour> palette;

    /// The horizon colour as drawn (`horizonColour`, or the derived one).
    [[nodiscard]] Colour Horizon() const noexcept;
    /// The ground's bounce light as drawn (`groundColour`, or the derived one).
    [[nodiscard]] Colour GroundBounce() const noexcept;

    void Fields(FieldVisitor& visitor) override;
};

/// The first active SceneLook of `scene`, or null (the renderer then uses SceneLook's defaults).
[[nodiscard]] const SceneLook* FindSceneLook(const Scene& scene);

} // namespace engine
