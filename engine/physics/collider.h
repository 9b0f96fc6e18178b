#pragma once
// Colliders: the shapes of the scene physics. A collider belongs to the rigid body on its object
// or on its nearest parent (see RigidBody); without one it is static, yet it still follows its
// transform when game code moves it. A trigger takes part in overlap reports instead of contacts.

#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

#include <array>
#include <cstdint>

namespace engine {

class PhysicsWorld;
class RigidBody;

namespace physics_internal {
struct ColliderEntry;
}

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

/// Base of the three collider shapes. Its enabled flag is the behaviour's: a disabled collider
/// (or one on an inactive object, or one being destroyed) takes part in no contact and no query.
class Collider : public Behaviour {
public:
    ~Collider() override;

    // --- authored ---
    Vec3 center{0.0f};      ///< centre of the shape in the object's local space (scaled with it)
    bool isTrigger = false; ///< reports overlaps (WhenTriggerEntered) and pushes nothing

    // --- shape ---
    [[nodiscard]] virtual ColliderShape Shape() const noexcept = 0;

    // --- where it is ---
    /// The rigid body this collider moves with: the enabled body on its object or on its nearest
    /// parent, or nullptr for a static collider.
    [[nodiscard]] RigidBody* AttachedBody() const;
    /// The object a query reports for this collider: its body's object, or else its own.
    [[nodiscard]] SceneObject& ReportedObject() const;
    /// Centre of the shape in world space, from the object's current transform.
    [[nodiscard]] Vec3 WorldCenter() const;

    // --- hooks ---
    void WhenEnabled() override;
    void WhenDisabled() override;
    void Fields(FieldVisitor& visitor) override;
    [[nodiscard]] bool TakesFrameSteps() const noexcept override { return false; }

protected:
    Collider() = default;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world = nullptr;                    // set while registered
    physics_internal::ColliderEntry* entry = nullptr; // the world's record of it, while registered
};

/// A box of `size` (full edge lengths in local units) around `center`.
class BoxCollider final : public Collider {
public:
    Vec3 size{1.0f}; ///< edge lengths along the object's x, y, z, before the object's scale

    void Fields(FieldVisitor& visitor) override;

    [[nodiscard]] ColliderShape Shape() const noexcept override { return ColliderShape::Box; }
};

/// A ball of `radius` around `center`; the object's largest scale axis scales the radius.
class SphereCollider final : public Collider {
public:
    float radius = 0.5f; ///< local units

    void Fields(FieldVisitor& visitor) override;
    [[nodiscard]] ColliderShape Shape() const noexcept override { return ColliderShape::Sphere; }
};

/// The local axis a capsule's length runs along.
enum class CapsuleAxis : std::uint8_t { X = 0, Y = 1, Z = 2 };

[[nodiscard]] constexpr auto EnumNames(CapsuleAxis) {
    using A = CapsuleAxis;
    return std::array{EnumName<A>{A::X, "X"}, EnumName<A>{A::Y, "Y"}, EnumName<A>{A::Z, "Z"}};
}

/// A cylinder with hemispherical ends: `height` is the whole length, caps included (a height
/// below twice the radius gives a ball).
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;                    ///< local units
    float height = 2.0f;                    ///< end to end along `direction`, local units
    CapsuleAxis direction = CapsuleAxis::Y; ///< the axis the length runs along

    void Fields(FieldVisitor& visitor) override;

    [[nodiscard]] ColliderShape Shape() const noexcept override { return ColliderShape::Capsule; }
};

} // namespace engine
