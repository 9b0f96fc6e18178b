#pragma once
// The kinds of character; the values are part of the authored content.

#include "engine/assets/field_visitor.h"

#include <array>
#include <cstdint>

namespace game {

enum class HumanType : std::int32_t { Hostage = 0, Enemy = 1, Player = 2 };

[[nodiscard]] constexpr auto EnumNames(HumanType) {
    return std::array{engine::EnumName<HumanType>{HumanType::Hostage, "Hostage"},
                      engine::EnumName<HumanType>{HumanType::Enemy, "Enemy"},
                      engine::EnumName<HumanType>{HumanType::Player, "Player"}};
}

} // namespace game
