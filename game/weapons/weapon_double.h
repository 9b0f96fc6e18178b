#pragma once
// The holder of a pair of weapons (the dual knife): when the first of the pair is thrown, the
// second moves to the hand and stays there until the follow-up throw (the player's, 0.2 s later
// by default) removes it and sends a blade of its own after the first: straight on past the
// first's point, or, for a pair that seeks, at the enemy nearest that point within its radius.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace engine {
class Collider;
class Engine;
} // namespace engine

namespace game {

class Character;

class WeaponDouble final : public engine::Behaviour {
public:
    // --- the follow-up (authored on the template) ---
    float followUpDelay = DefaultFollowUpDelay; ///< game seconds from the throw to the second blade
    float seekRadius = 0.0f; ///< units around the first's point the second blade seeks an enemy in;
                             ///< 0: it flies straight on past that point

    /// The second weapon's model moves to `setParent` (the hand), keeping its world placement.
    void ThrowFirstWeapon(engine::SceneObject& setParent);
    /// The second weapon left in the hand goes.
    void ThrowSecondWeapon();
    /// Takes a pair's second weapon model out of the scene (hidden now, destroyed at the end of
    /// the frame), also once the pair holding it has gone.
    static void Remove(engine::SceneObject& secondModel);

    [[nodiscard]] engine::SceneObject* SecondWeapon() const noexcept { return secondWeapon.Get(); }

    void Fields(engine::FieldVisitor& v) override;
    void CheckBuilt(engine::ContentCheck& check) const override;

    /// Game seconds between a pair's throw and its follow-up, by default.
    static constexpr float DefaultFollowUpDelay = 0.2f;

private:
    engine::Ref<engine::SceneObject> firstWeapon; ///< authored; nothing reads it
    engine::Ref<engine::SceneObject>
        secondWeapon; ///< the second weapon's model, part of the template
};

/// The collider nearest `centre`, within `radius` of it, of an enemy other than `besides` that
/// is not going (a killed enemy's object goes at the end of its frame); nullptr when there is none.
[[nodiscard]] engine::Collider* NearestOtherEnemyPart(engine::Engine& engine,
                                                      const engine::Vec3& centre, float radius,
                                                      const Character* besides);

} // namespace game
