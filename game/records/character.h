#pragma once
// A character of a level (enemy, hostage, the player's character) as the layers below the
// characters see it: what a thrown weapon or a blast strikes, and what the level hears about.
// Human implements it; weapons and the links in links.h speak only of this.

#include "engine/math/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"
#include "game/records/human_type.h"

namespace game {

class Character : public engine::Behaviour {
public:
    /// The character's kind (authored; each kind sets its own in its start step).
    [[nodiscard]] virtual HumanType Kind() const noexcept = 0;
    /// A hit of `damage`; a fatal one may be rescued by the second chance, in which case
    /// `weaponObj` (when set) is destroyed. `forceDirection` pushes the body of a headshot.
    virtual void GetDamageAndCheckAlive(float damage, engine::SceneObject* weaponObj, bool headshot,
                                        const engine::Vec3& forceDirection) = 0;
    /// The behaviour is a hostage (by class, whatever its authored kind).
    [[nodiscard]] virtual bool IsHostage() const noexcept { return false; }
    /// The behaviour is an enemy (by class, whatever its authored kind).
    [[nodiscard]] virtual bool IsEnemy() const noexcept { return false; }

    /// Damage every instant kill passes (blows, falls, kill zones, explosives, headshots).
    static constexpr float InstantKillDamage = 1000.0f;
};

/// The nearest character on `part` or its parents that `accept` takes, looking at the characters
/// of each object in their order. With no test: the character a collider belongs to.
template <typename Accept>
[[nodiscard]] Character* FindCharacterInParents(const engine::SceneObject& part, Accept accept) {
    for (const engine::SceneObject* object = &part; object; object = object->Parent()) {
        for (const auto& behaviour : object->Behaviours()) {
            auto* character = dynamic_cast<Character*>(behaviour.get());
            if (character && accept(*character)) return character;
        }
    }
    return nullptr;
}

/// The character a collider belongs to: the character on its object or its nearest parent.
[[nodiscard]] inline Character* FindCharacter(const engine::SceneObject& part) {
    return FindCharacterInParents(part, [](const Character&) { return true; });
}

} // namespace game
