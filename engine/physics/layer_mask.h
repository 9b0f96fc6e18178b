#pragma once
// Named layers and layer masks. Every scene object sits on one layer (0..31); physics queries
// take a mask of the layers they consider.

#include <cstdint>

namespace engine {

/// One bit per layer: bit n set means layer n is considered.
using LayerMask = std::uint32_t;

// --- layers with a meaning to the engine ---
inline constexpr int DefaultLayer = 0;    ///< where new objects are
inline constexpr int IgnoreRaysLayer = 2; ///< ray casts with the default mask pass through it

// --- masks ---
inline constexpr LayerMask AllLayers = 0xFFFFFFFFu;
/// The mask ray casts use unless told otherwise: every layer but IgnoreRaysLayer.
inline constexpr LayerMask DefaultRayLayers = AllLayers & ~(LayerMask{1} << IgnoreRaysLayer);

/// The mask of one layer (0..31).
[[nodiscard]] constexpr LayerMask LayerBit(int layer) noexcept {
    return layer >= 0 && layer < 32 ? LayerMask{1} << layer : 0u;
}
[[nodiscard]] constexpr bool MaskHasLayer(LayerMask mask, int layer) noexcept {
    return (mask & LayerBit(layer)) != 0;
}

} // namespace engine
