// Content files name the advert and analytics behaviours by class name and set AdsManager's
// authored fields.
#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "engine/assets/json_field_reader.h"
#include "game/ads/ads_manager.h"
#include "game/ads/ads_types.h"
#include "game/analytics/analytics_types.h"
#include "tests/game/analytics/test_engine.h"
#include "tests/support/authored_fields.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

/// Local ids of a tiny base scene: "adapter" is a HomeScreen, "manager" an AdsManager.
class BaseSceneIds final : public engine::ReferenceScope {
public:
    // Holds references to both behaviours, so they must outlive this scope.
    BaseSceneIds(engine::Behaviour& adapter, engine::Behaviour& manager)
        : adapter(adapter), manager(manager) {}
    // The fields read in this test refer to behaviours, so no object id has to resolve.
    engine::SceneObject* FindObject(std::string_view) const override { return nullptr; }
    // An unknown id gives null. A known id gives its behaviour whatever its type, which leaves the
    // type check to the field reader.
    engine::Behaviour* FindBehaviour(std::string_view id) const override {
        if (id == "adapter") return &adapter;
        if (id == "manager") return &manager;
        return nullptr;
    }

private:
    engine::Behaviour& adapter;
    engine::Behaviour& manager;
};

TEST(AdvertBehaviours, ContentMakesThemByNameAndSetsTheManagersFields) {
    engine::BehaviourRegistry registry;
    engine::AssetTypeRegistry assets;
    RegisterAdsTypes(registry, assets);
    RegisterAnalyticsTypes(registry, assets);
    for (const char* name : {"AdsManager", "HomeScreen", "GameplayAnalytics", "SocialSdkStarter"}) {
        const auto* entry = registry.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        // The name a behaviour reports must equal the one it is registered under, so that content
        // can find it by class name.
        EXPECT_EQ(entry->make()->TypeName(), name);
    }

    TestEngine game;
    engine::SceneObject& object = game.engine.CreateObject("Adverts");
    auto& adapter = object.AddBehaviour<HomeScreen>();
    // This owns the manager, which is attached to no scene object, so it has to stay alive as long
    // as the reference below is used. The cast throws if the registry made another type.
    auto made = registry.Find("AdsManager")->make();
    auto& manager = dynamic_cast<AdsManager&>(*made);
    EXPECT_EQ(manager.replaceSymbol, "%$") << "the default";
    const BaseSceneIds ids(adapter, manager);

    struct Case {
        const char* fields;
        const char* error; // empty: read without error
    };
    // All cases run on the same manager in this order. The first sets both fields, the second
    // names an existing behaviour of the wrong type, and the third tries to author a field that
    // belongs to the running game.
    const Case cases[] = {
        {R"({"usedAdsMediator": "adapter", "replaceSymbol": "#"})", ""},
        {R"({"usedAdsMediator": "manager"})", "base.scene.json: /fields/usedAdsMediator: 'manager' "
                                              "is a AdsManager, expected a HomeScreen"},
        {R"({"isShowing": true})", "base.scene.json: /fields/isShowing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const engine::ContentErrors errors = tapstrike::testing_support::ReadAuthoredFields(
            manager, c.fields, "base.scene.json", "/fields", &ids);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            // Compares as many characters as the expected text has, so a case may give just the
            // file and path and leave the rest of the message open.
            EXPECT_EQ(errors[0].Text().substr(0, std::string(c.error).size()), c.error);
        }
    }
    // The adapter from the first case is still in place, so the rejected reference in the second
    // did not overwrite it.
    EXPECT_EQ(manager.usedAdsMediator.Get(), &adapter);
    EXPECT_EQ(manager.replaceSymbol, "#");
}

} // namespace
} // namespace game::testing
