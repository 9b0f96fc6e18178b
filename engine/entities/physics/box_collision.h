#pragma once
// Narrow phase of the debris solver: oriented box against oriented box by the separating-axis
// test, producing a contact manifold of up to four points (face clipping or edge-edge).

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace engine::debris {

/// An oriented box in world space.
struct OrientedBox {
    glm::vec3 centre{0.0f};      ///< world units
    glm::mat3 axes{1.0f};        ///< columns are the box's unit axes in world space
    glm::vec3 halfExtents{0.5f}; ///< world units, along each axis
};

/// One contact point between two boxes.
struct ManifoldPoint {
    glm::vec3 point{0.0f}; ///< world position, midway between the two surfaces
    float separation = 0;  ///< world units along the normal; negative when the boxes overlap
};

/// Up to four contact points sharing one normal.
struct BoxManifold {
    static constexpr int MaxPoints = 4;

    glm::vec3 normal{0.0f, 1.0f, 0.0f}; ///< unit, points from box a towards box b
    int pointCount = 0;
    ManifoldPoint points[MaxPoints];
};

/// Finds the contact manifold of two boxes whose surfaces are closer than `margin` (world units;
/// points up to `margin` apart are kept as speculative contacts). Returns false when the boxes
/// are farther apart than `margin`. `featureTolerance` (world units) is how much deeper a
/// second-choice axis may be before the preferred one (first box's face, then the second's,
/// then edges) is abandoned; it keeps the chosen feature from flickering between steps.
/// With `cornersOfA`, a face of b that serves as the reference is tested against all eight
/// corners of a rather than a's clipped face: a tumbling box meets a floor with whichever
/// corners swing down within the step, not only those of the face that was lowest.
[[nodiscard]] bool CollideBoxes(const OrientedBox& a, const OrientedBox& b, float margin,
                                float featureTolerance, BoxManifold& out,
                                bool cornersOfA = false) noexcept;

/// The boxes' separation along their best separating axis (world units): positive when apart,
/// minus the penetration depth when they overlap.
[[nodiscard]] float BoxSeparation(const OrientedBox& a, const OrientedBox& b) noexcept;

} // namespace engine::debris
