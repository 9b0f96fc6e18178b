// The box-box narrow phase on configurations whose answer is known by hand.

#include "engine/entities/physics/box_collision.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <string>

namespace engine::debris {
namespace {

// Takes half extents, not full sizes, and the default quaternion, written w first, means no
// rotation.
OrientedBox Box(glm::vec3 centre, glm::vec3 half, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    return {centre, glm::mat3_cast(rotation), half};
}

// The centre at -0.25 plus the half height of 0.25 puts the top face at y = 0, so a cube's lowest
// point is also its separation from the floor.
const OrientedBox Floor = Box({0, -0.25f, 0}, {5, 0.25f, 5});

struct Case {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    OrientedBox a;
    OrientedBox b;
    bool touching;    // within the margin of 0.01
    int points;       // manifold size
    // Positive for a gap, negative for an overlap.
    float separation; // of the best axis
    glm::vec3 normal; // from a to b
};

class BoxCollisionTable : public testing::TestWithParam<Case> {};

TEST_P(BoxCollisionTable, FindsTheExpectedManifold) {
    const Case& c = GetParam();
    BoxManifold m;
    const bool hit = CollideBoxes(c.a, c.b, 0.01f, 0.001f, m);
    // Checked before the early return, so a pair beyond the margin still has its distance tested:
    // AboveMargin expects 0.05 and no manifold.
    EXPECT_NEAR(BoxSeparation(c.a, c.b), c.separation, 1e-4f);
    ASSERT_EQ(hit, c.touching);
    if (!hit) return;
    EXPECT_EQ(m.pointCount, c.points);
    // A flipped normal would give -1, so this pins the direction from a to b as well as the axis.
    EXPECT_NEAR(glm::dot(m.normal, c.normal), 1.0f, 1e-4f);
    for (int i = 0; i < m.pointCount; ++i) {
        EXPECT_NEAR(m.points[i].separation, c.separation, 2e-3f) << "point " << i;
    }
}

const float Half = 0.06f;
const glm::quat OnEdge = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
// Turns the body diagonal (1, 1, 1) upright, so the corner (-1, -1, -1) points straight down.
const glm::quat OnCorner =
    glm::angleAxis(std::acos(1 / std::sqrt(3.0f)), glm::normalize(glm::vec3(-1, 0, 1)));
// Half the diagonal of the cube's square cross-section, about 0.085: the centre height at which a
// cube turned by 45 degrees just touches y = 0 with an edge.
const float EdgeHeight = Half * std::sqrt(2.0f);

// Offsets from exact contact give the expected separations. In StackedFaces the upper centre is at
// 0.18 - 0.004 = 0.176, so its bottom at 0.116 lies 0.004 below the lower cube's top at 0.12. In
// CrossedEdges the lower cube's top edge runs along x and the upper cube's bottom edge along z, so
// they meet in a single point.
INSTANTIATE_TEST_SUITE_P(
    Configurations, BoxCollisionTable,
    testing::Values(
        Case{"FlatOnFloor", Box({0, Half, 0}, glm::vec3(Half)), Floor, true, 4, 0, {0, -1, 0}},
        Case{"SunkIntoFloor",
             Box({0, Half - 0.005f, 0}, glm::vec3(Half)),
             Floor,
             true,
             4,
             -0.005f,
             {0, -1, 0}},
        Case{"FloorFirst",
             Floor,
             Box({1, Half - 0.005f, 2}, glm::vec3(Half)),
             true,
             4,
             -0.005f,
             {0, 1, 0}},
        Case{"HoveringWithinMargin",
             Box({0, Half + 0.008f, 0}, glm::vec3(Half)),
             Floor,
             true,
             4,
             0.008f,
             {0, -1, 0}},
        Case{"AboveMargin",
             Box({0, Half + 0.05f, 0}, glm::vec3(Half)),
             Floor,
             false,
             0,
             0.05f,
             {0, -1, 0}},
        Case{"OnItsEdge",
             Box({0, EdgeHeight, 0}, glm::vec3(Half), OnEdge),
             Floor,
             true,
             2,
             0,
             {0, -1, 0}},
        Case{"StackedFaces",
             Box({0, Half, 0}, glm::vec3(Half)),
             Box({0.03f, 3 * Half - 0.004f, 0}, glm::vec3(Half)),
             true,
             4,
             -0.004f,
             {0, 1, 0}},
        Case{"SideBySide",
             Box({0, 0, 0}, glm::vec3(Half)),
             Box({2 * Half + 0.003f, 0, 0}, glm::vec3(Half)),
             true,
             4,
             0.003f,
             {1, 0, 0}},
        Case{"CrossedEdges",
             Box({0, 0, 0}, glm::vec3(Half),
                 glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0))),
             Box({0, 2 * EdgeHeight - 0.002f, 0}, glm::vec3(Half),
                 glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1))),
             true,
             1,
             -0.002f,
             {0, 1, 0}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(BoxCollision, CornerDownGivesOnePointAtTheCorner) {
    // Half the body diagonal, about 0.104, is the centre height at which the lowest corner touches
    // the floor; lowering it by 0.001 gives the expected overlap.
    const float cornerHeight = Half * std::sqrt(3.0f);
    const OrientedBox cube = Box({0, cornerHeight - 0.001f, 0}, glm::vec3(Half), OnCorner);
    BoxManifold m;
    ASSERT_TRUE(CollideBoxes(cube, Floor, 0.01f, 0.001f, m));
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_NEAR(m.points[0].separation, -0.001f, 1e-4f);
    // The diagonal is vertical through the centre at x = z = 0, so the corner lies directly below
    // it.
    EXPECT_NEAR(m.points[0].point.x, 0, 1e-4f);
    EXPECT_NEAR(m.points[0].point.z, 0, 1e-4f);
}

} // namespace
} // namespace engine::debris
