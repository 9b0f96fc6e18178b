#pragma once
// Sounds made from a named recipe instead of a file, so the game has its effects and its tune
// without shipping recordings. The same recipe and rate always give the same samples.

#include "engine/audio/audio_clip.h"

#include <span>
#include <string_view>

namespace engine {

/// Recipe names: "whoosh" (a throw), "thud" (a hit), "blast" (an explosion), "click" (a button),
/// "tune" (the background music, made to loop without a seam).
[[nodiscard]] std::span<const std::string_view> SynthRecipeNames() noexcept;

/// The clip of `recipe` at `sampleRate` frames per second, named after the recipe; null when
/// the recipe is unknown.
[[nodiscard]] AudioClipPtr SynthesizeClip(std::string_view recipe, int sampleRate = 22050);

} // namespace engine
