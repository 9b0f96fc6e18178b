#pragma once
// The holder of a pair of weapons (the dual knife): when the first of the pair is thrown, the
// second moves to the hand and stays there until the follow-up throw (the player's, 0.2 s later)
// removes it and sends a blade of its own after the first.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace game {

class WeaponDouble final : public engine::Behaviour {
public:
    /// The second weapon's model moves to `setParent` (the hand), keeping its world placement.
    void ThrowFirstWeapon(engine::SceneObject& setParent);
    /// The second weapon left in the hand goes.
    void ThrowSecondWeapon();
    /// Takes a pair's second weapon model out of the scene (hidden now, destroyed at the end of
    /// the frame), also once the pair holding it has gone.
    static void Remove(engine::SceneObject& secondModel);

    [[nodiscard]] engine::SceneObject* SecondWeapon() const noexcept { return secondWeapon.Get(); }

    void Fields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::SceneObject> firstWeapon; ///< authored; nothing reads it
    engine::Ref<engine::SceneObject>
        secondWeapon; ///< the second weapon's model, part of the template
};

} // namespace game
