// The rigid-body components a voxel cube carries: its placement, its size, its velocities, its
// mass and its box. They are the entity physics' own body components (the binding of the debris
// solver reads and writes exactly these), named here as the explosion code uses them.
#pragma once

#include "engine/entities/conversion/body_components.h"

namespace game {

using BodyPosition = engine::BodyPosition;
using BodyRotation = engine::BodyRotation;
using BodyScaleMatrix = engine::BodyScaleMatrix;
using BodyVelocity = engine::BodyVelocity;
using BodyMass = engine::BodyMass;
using BodyBox = engine::BodyBox;
using BodyColour = engine::BodyColour;

} // namespace game
