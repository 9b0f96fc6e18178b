#pragma once
// Marks the collider of a character's vital spot (the head): a weapon hit there is a headshot,
// and the aim hint points at it.

#include "engine/scene/behaviour.h"

namespace game {

class DeathBlow final : public engine::Behaviour {};

} // namespace game
