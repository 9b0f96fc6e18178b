#pragma once
// A TNT charge placed in a level (or carried by a weapon template): a weapon touching it sets it
// off, and it hits exactly the characters listed on it, whoever and wherever they are.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"

#include <vector>

namespace game {

class Character;

class TNTLogic final : public engine::Behaviour {
public:
    engine::TemplateRef blowPrefab;             ///< the blast effect (a template with DestroyMe)
    std::vector<engine::Ref<Character>> humans; ///< the characters the blast reaches
    float distance = 10.0f;                     ///< not used by the charge

    /// Hits every listed character still there, pushes its body away, leaves the blast effect and
    /// destroys the charge's object.
    void Blow();

    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
