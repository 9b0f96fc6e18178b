// The fixture character, copied from its template through the content system, walks when its
// "speed" rises and throws (its release event fires) on the "knife" trigger, all headless.
#include "anim_fixture.h"
#include "engine/anim/animation_types.h"
#include "engine/assets/content.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

constexpr float Dt = 1.0f / 60.0f;

TEST(CharacterTemplate, WalksAndThrowsHeadless) {
    Engine engine(QuietEngineConfig());
    Content& content = engine.Module<Content>();
    RegisterAnimationTypes(content.Types().behaviours, content.Types().assets);
    content.Types().behaviours.Add(
        {"OperationCounter", typeid(OperationCounter), [] {
             return std::unique_ptr<Behaviour>(
                 std::make_unique<OperationCounter>(std::vector<std::string>{"IAmThrowingAnim"}));
         }});
    const ContentErrors errors =
        content.Open(std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "anim");
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);

    SceneObject* character = content.CreateCopy("Character");
    ASSERT_NE(character, nullptr);
    SceneObject& model = *character->FindChild("Model");
    auto& anim = *model.FindBehaviour<AnimationController>();
    auto& counter = *model.FindBehaviour<OperationCounter>();
    SceneObject& leftLeg = *model.FindChild("LeftLeg");

    auto legTravel = [&](double seconds) { // largest turn of the left leg from its rest
        float most = 0.0f;
        for (double t = 0; t < seconds; t += Dt) {
            engine.Frame(Dt);
            most = std::max(most, AngleBetween(IdentityRotation, leftLeg.LocalRotation()));
        }
        return most;
    };
    EXPECT_LT(legTravel(1.0), 0.01f) << "standing still";
    anim.SetFloat("speed", 0.5f);
    EXPECT_GT(legTravel(1.0), 25.0f) << "walking";

    anim.SetTrigger("knife");
    engine.RunFor(0.6);
    EXPECT_EQ(counter.calls["IAmThrowingAnim"], 1);
    EXPECT_EQ(anim.CurrentState(), "Locomotion");

    // A second copy has its own controller state and bones.
    SceneObject* other = content.CreateCopy("Character");
    ASSERT_NE(other, nullptr);
    engine.RunFor(0.5);
    EXPECT_LT(AngleBetween(IdentityRotation, other->FindChild("Model/LeftLeg")->LocalRotation()),
              0.01f);
}

} // namespace
} // namespace engine::testing
