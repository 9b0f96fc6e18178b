#pragma once
// Sounds made from a named recipe instead of a file, so the game has its effects and its tune
// without shipping recordings. The same recipe and rate always give the same samples.

#include "engine/audio/audio_clip.h"

#include <span>
#include <string_view>

namespace engine {

/// Every recipe's clip peaks at this level; how loud it plays is its source's volume.
inline constexpr float SynthPeak = 0.95f;

/// Recipe names: "whoosh" (a throw), "thud" (a weapon's hit), "crunch" (a kill), "hostage" (a
/// hostage struck), "blast" (an explosion), "click" (a button), "coin" (money), "fanfare" (a
/// won level), "sting" (a lost level), "tick" (the roulette's light moving on), "ding" (the
/// roulette stopping), "tune" (the background music, a melody made to loop without a seam).
[[nodiscard]] std::span<const std::string_view> SynthRecipeNames() noexcept;

/// The clip of `recipe` at `sampleRate` frames per second, named after the recipe; null when
/// the recipe is unknown.
[[nodiscard]] AudioClipPtr SynthesizeClip(std::string_view recipe, int sampleRate = 22050);

} // namespace engine
