#pragma once
// Test scenes for the debris solver: the level floor and the burst of an enemy's cube model
// (a 1.92-unit figure of 200 cubes of 0.12, pushed away from a point at a third of its height).

#include "engine/entities/physics/debris_world.h"

#include <glm/gtc/quaternion.hpp>

#include <bit>
#include <cstdint>
#include <vector>

namespace engine::test {

constexpr float CubeSize = 0.12f;
constexpr float FloorThickness = 0.5f;

/// A floor whose top face is at y = 0.
inline DebrisStaticBoxId AddFloor(DebrisWorld& world, float halfWidth = 20.0f) {
    return world.AddStaticBox({glm::vec3(0.0f, -0.5f * FloorThickness, 0.0f),
                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                               glm::vec3(halfWidth, 0.5f * FloorThickness, halfWidth)});
}

/// Cube centres of the figure relative to its feet: legs, torso, head, arms, trimmed to 200.
inline std::vector<glm::vec3> FigureCubeCentres() {
    std::vector<glm::vec3> centres;
    const auto box = [&](int x0, int x1, int y0, int y1, int z0, int z1) {
        for (int y = y0; y <= y1; ++y) {
            for (int z = z0; z <= z1; ++z) {
                for (int x = x0; x <= x1; ++x) {
                    centres.emplace_back(x * CubeSize, (y + 0.5f) * CubeSize, z * CubeSize);
                }
            }
        }
    };
    box(-2, -1, 0, 6, -1, 0);  // left leg
    box(1, 2, 0, 6, -1, 0);    // right leg
    box(-2, 2, 7, 12, -1, 1);  // torso
    box(-1, 1, 13, 15, -1, 1); // head: the top is at 16 * 0.12 = 1.92
    box(-3, -3, 6, 12, -1, 0); // arms
    box(3, 3, 6, 12, -1, 0);
    centres.resize(200);
    return centres;
}

/// The explosion push: xorshift32 and a float in [0, 1) from its upper 23 bits.
inline float NextUniform(std::uint32_t& state) {
    const std::uint32_t x = state;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const std::uint32_t bits = 0x3F800000u | (x >> 9);
    return std::bit_cast<float>(bits) - 1.0f;
}

/// Velocity of a cube at `centre` (relative to the figure's feet) pushed from the impact point
/// at a third of the figure's height, turned by up to 27 degrees about each axis.
inline glm::vec3 PushVelocity(const glm::vec3& centre, std::uint32_t& state) {
    constexpr float Speed = 5.0f;
    constexpr float ImpactY = 0.64f;
    constexpr float MaxAngle = 27.000002f;
    const glm::vec3 d(centre.x, (centre.y - ImpactY) * 0.65f, centre.z);
    const float ax = glm::radians(-MaxAngle + NextUniform(state) * 2.0f * MaxAngle);
    const float ay = glm::radians(-MaxAngle + NextUniform(state) * 2.0f * MaxAngle);
    const float az = glm::radians(-MaxAngle + NextUniform(state) * 2.0f * MaxAngle);
    const float m = 0.85f + NextUniform(state) * 0.3f;
    const glm::quat turn = glm::angleAxis(ay, glm::vec3(0, 1, 0)) *
                           glm::angleAxis(ax, glm::vec3(1, 0, 0)) *
                           glm::angleAxis(az, glm::vec3(0, 0, 1));
    return turn * d * (m * Speed);
}

/// Adds one burst standing at `feet` and returns its bodies.
inline std::vector<DebrisBodyId> AddBurst(DebrisWorld& world, const glm::vec3& feet,
                                          std::uint32_t& randomState) {
    std::vector<DebrisBodyId> ids;
    for (const glm::vec3& c : FigureCubeCentres()) {
        DebrisBodyDef def;
        def.position = feet + c;
        def.halfExtents = glm::vec3(0.5f * CubeSize);
        def.mass = 1.0f;
        def.linearVelocity = PushVelocity(c, randomState);
        ids.push_back(world.AddBody(def));
    }
    return ids;
}

} // namespace engine::test
