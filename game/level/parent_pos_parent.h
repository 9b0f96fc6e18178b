#pragma once
// Authoring tool for level scenes: copies the pose of every object under one hierarchy onto its
// namesake under another (run by hand while building a level; the game never calls it).

#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"

namespace game {

class ParentPosParent final : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> parentFrom; ///< the hierarchy whose poses are copied
    engine::Ref<engine::SceneObject> parentTo;   ///< the hierarchy that takes them, by name

    /// For each object under parentFrom (root first, depth first), the first namesake under
    /// parentTo takes its world position, world rotation and local scale.
    void SetPositions();

    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
