#pragma once
// The bonuses the roulette hands out, shared by the roulette, its weapon table and the player's
// throw. The values are stored as 32-bit integers and name the roulette's frames (value j + 1 is
// frame j).

#include "engine/assets/field_visitor.h"

#include <array>
#include <cstdint>

namespace game {

enum class BonusType : std::int32_t {
    none = 0,        ///< no bonus
    dualKnife = 1,   ///< a second weapon follows every throw
    tnt = 2,         ///< the level is played with the TNT weapon of the bonus table
    cubeExplode = 3, ///< the level is played with the cube-burst weapon of the bonus table
};

constexpr auto EnumNames(BonusType) {
    using B = BonusType;
    return std::array{
        engine::EnumName<B>{B::none, "none"}, engine::EnumName<B>{B::dualKnife, "dualKnife"},
        engine::EnumName<B>{B::tnt, "tnt"}, engine::EnumName<B>{B::cubeExplode, "cubeExplode"}};
}

} // namespace game
