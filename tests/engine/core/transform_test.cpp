// Transform hierarchy and behaviour lookups.
#include "recorder.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

::testing::AssertionResult Near(const Vec3& a, const Vec3& b) {
    // Compares by distance, since rotations leave small rounding errors that an exact comparison
    // would reject.
    if (glm::length(a - b) < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

// Two empty but distinct types, because the lookups below search by type.
struct Marker : Behaviour {};
struct Other : Behaviour {};

class Transforms : public ::testing::Test {
protected:
    Engine engine{QuietEngineConfig()};
};

TEST_F(Transforms, ChildPlacementFollowsItsParent) {
    SceneObject& player = engine.CreateObject("Player");
    player.SetPosition({10, 0, 0});
    player.SetEulerAngles({0, 90, 0});
    player.SetLocalScale(Vec3(2.0f));
    SceneObject& hand = engine.CreateObject("Hand", &player);
    hand.SetLocalPosition({0, 1, 1});
    // The local offset (0, 1, 1) is scaled to (0, 2, 2), turned 90 degrees about Y to (2, 2, 0),
    // then moved by (10, 0, 0).
    EXPECT_TRUE(Near(hand.Position(), {12, 2, 0}));
    EXPECT_TRUE(Near(hand.Forward(), WorldRight));
    EXPECT_TRUE(Near(player.InverseTransformPoint(hand.Position()), {0, 1, 1}));

    hand.SetPosition({10, 0, -4});
    // The world offset from the player is (0, 0, -4); turned back it is (4, 0, 0), and divided by
    // the scale of 2 it is (2, 0, 0).
    EXPECT_TRUE(Near(hand.LocalPosition(), {2, 0, 0}));
}

TEST_F(Transforms, ReparentingKeepsWorldPlacementOrLocalPlacement) {
    SceneObject& a = engine.CreateObject("A");
    a.SetPosition({0, 5, 0});
    a.SetEulerAngles({0, 180, 0});
    SceneObject& b = engine.CreateObject("B");
    b.SetPosition({1, 0, 0});

    b.SetParent(&a, true);
    EXPECT_TRUE(Near(b.Position(), {1, 0, 0}));
    EXPECT_TRUE(Near(b.Forward(), WorldForward));

    SceneObject& c = engine.CreateObject("C");
    c.SetPosition({1, 0, 0});
    c.SetParent(&a, false);
    // Keeping the local placement, (1, 0, 0) is turned by 180 degrees to (-1, 0, 0) and raised by
    // the parent's 5.
    EXPECT_TRUE(Near(c.Position(), {-1, 5, 0}));
    EXPECT_EQ(a.ChildCount(), 2u);
    // Without the flag, detaching keeps the world placement.
    c.SetParent(nullptr);
    EXPECT_TRUE(Near(c.Position(), {-1, 5, 0}));
    EXPECT_EQ(a.ChildCount(), 1u);
}

TEST_F(Transforms, BehaviourLookupsSearchSelfParentsAndChildren) {
    SceneObject& enemy = engine.CreateObject("Enemy");
    auto& root = enemy.AddBehaviour<Marker>();
    SceneObject& body = engine.CreateObject("Body", &enemy);
    SceneObject& head = engine.CreateObject("Head", &body);
    auto& headOther = head.AddBehaviour<Other>();
    SceneObject& hidden = engine.CreateObject("Hidden", &enemy);
    auto& hiddenOther = hidden.AddBehaviour<Other>();
    // Child searches skip inactive objects unless passed true, so hiddenOther appears only in that
    // one result.
    hidden.SetActive(false);

    EXPECT_EQ(head.FindBehaviourInParents<Marker>(), &root);
    EXPECT_EQ(head.FindBehaviour<Marker>(), nullptr);
    EXPECT_EQ(enemy.FindBehaviourInChildren<Other>(), &headOther);
    EXPECT_EQ(enemy.FindBehavioursInChildren<Other>().size(), 1u);
    EXPECT_EQ(enemy.FindBehavioursInChildren<Other>(true),
              (std::vector<Other*>{&headOther, &hiddenOther}));
    // The starting object's own inactive state counts too.
    EXPECT_EQ(hidden.FindBehaviourInChildren<Other>(), nullptr);
    // The search path starts below enemy, whereas Path() includes the root's name.
    EXPECT_EQ(enemy.FindChild("Body/Head"), &head);
    EXPECT_EQ(head.Path(), "Enemy/Body/Head");
}

} // namespace
} // namespace engine::testing
