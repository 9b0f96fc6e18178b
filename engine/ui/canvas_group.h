#pragma once
// Fades and switches a whole subtree of widgets at once: its alpha multiplies the alpha of every
// widget below it (groups nest by multiplying), and it can make the subtree ignore the pointer.

#include "engine/scene/behaviour.h"

namespace engine {

class CanvasGroup : public Behaviour {
public:
    // --- authored ---
    float alpha = 1.0f;        ///< 0 transparent .. 1 opaque; multiplies the children's alpha
    bool interactable = true;  ///< false: buttons below take no clicks (they still catch taps)
    bool blocksPointer = true; ///< false: taps pass through this subtree to what lies beneath

    void Fields(FieldVisitor& visitor) override;
};

/// Product of the alphas of the enabled canvas groups on `object` and its parents (1 without any).
[[nodiscard]] float GroupAlpha(const SceneObject& object);
/// False when an enabled canvas group on `object` or a parent is not interactable.
[[nodiscard]] bool GroupsInteractable(const SceneObject& object);
/// False when an enabled canvas group on `object` or a parent lets taps pass through.
[[nodiscard]] bool GroupsBlockPointer(const SceneObject& object);

} // namespace engine
