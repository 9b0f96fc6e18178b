/*
 * Supplies the types that the fixture content is built from, together with a record of when their
 * hooks ran. FixtureTypes registers a factory per behaviour, and each factory hands the caller's
 * journal to the object it makes. Fields then names the members that content can fill, and
 * WhenCreated notes whether the references already worked at that moment before it writes its
 * line. Two of the behaviours also take part in built-tree checks, one offering something and the
 * other requiring it. The journal is borrowed, so it has to outlive whatever the factories make.
 */
#pragma once
// The behaviour and record types the fixture content under tests/data/content names, and a
// journal of their created-hooks.

#include "engine/assets/animation_curve.h"
#include "engine/assets/content.h"
#include "engine/assets/content_check.h"
#include "engine/scene/scene_object.h"
#include "tests/support/quiet_engine_config.h"

#include <array>
#include <string>
#include <vector>

namespace engine::testing {

using tapstrike::testing_support::QuietEngineConfig;

using Journal = std::vector<std::string>;

enum class Side : std::int32_t { Hostage = 0, Enemy = 1, Player = 2 };
// The parameter has no name because its value is not used; its type alone selects this overload.
constexpr auto EnumNames(Side) {
    return std::array{EnumName<Side>{Side::Hostage, "Hostage"},
                      EnumName<Side>{Side::Enemy, "Enemy"}, EnumName<Side>{Side::Player, "Player"}};
}

struct WeaponRecord {
    std::string weaponName;
    int damage = 1;
    TemplateRef weaponPrefab;
    AssetRef<AnimationCurve> flight;
    void Fields(FieldVisitor& v) {
        v.Field("weaponName", weaponName);
        v.Field("damage", damage);
        v.Field("weaponPrefab", weaponPrefab);
        v.Field("flight", flight);
    }
};

struct Stats {
    int health = 1;
    float speed = 1.0f;
    void Fields(FieldVisitor& v) {
        v.Field("health", health);
        v.Field("speed", speed);
    }
};

/// Writes "created <object>" into the journal; remembers what its references read at that time.
class JournalBehaviour : public Behaviour {
public:
    // Borrowed and may be null, in which case the hook still records the reference state but
    // writes no line.
    Journal* journal = nullptr;
    bool referencesSetWhenCreated = false;
    void WhenCreated() override {
        // Calls the derived class's override and stores the answer, because asking later could not
        // show whether the references were ready when the hook ran.
        referencesSetWhenCreated = ReferencesSet();
        if (journal) journal->push_back("created " + Object().Name());
    }
    // A behaviour without references of interest counts as ready.
    [[nodiscard]] virtual bool ReferencesSet() const { return true; }
};

class Guard final : public JournalBehaviour {
public:
    Ref<SceneObject> head;
    Ref<Guard> partner;
    Ref<SceneObject> watch;
    Stats stats;
    Colour tint;
    Side side = Side::Hostage;
    std::vector<Vec3> path;

    void Fields(FieldVisitor& v) override {
        v.Field("head", head);
        v.Field("partner", partner);
        v.Field("watch", watch);
        v.Field("stats", stats);
        v.Field("tint", tint);
        v.Field("side", side);
        v.Field("path", path);
    }
    // Asks about `head` alone. `partner` and `watch` may be left empty, as `partner` is for Enemy
    // B.
    [[nodiscard]] bool ReferencesSet() const override { return head.IsAlive(); }
};

class LevelLogic final : public JournalBehaviour {
public:
    Ref<SceneObject> player;
    std::vector<Ref<Guard>> enemies;
    AssetRef<WeaponRecord> weapon;
    AssetRef<AnimationCurve> height;
    Side side = Side::Hostage;

    void Fields(FieldVisitor& v) override {
        v.Field("player", player);
        v.Field("enemies", enemies);
        v.Field("weapon", weapon);
        v.Field("height", height);
        v.Field("side", side);
    }
    [[nodiscard]] bool ReferencesSet() const override {
        // The size is tested before the entries are indexed, and && stops there when it differs.
        // With one enemy the answer is false and enemies[1] is not touched.
        return player.IsAlive() && enemies.size() == 2 && enemies[0].IsAlive() &&
               enemies[1].IsAlive();
    }
};

class Spawner final : public JournalBehaviour {
public:
    TemplateRef spawn;
    AssetRef<WeaponRecord> weapon;
    void Fields(FieldVisitor& v) override {
        v.Field("spawn", spawn);
        v.Field("weapon", weapon);
    }
};

/// Holds `count` stops for other scenes (ContentCheck::Offer).
class Stops final : public JournalBehaviour {
public:
    int count = 0;
    void Fields(FieldVisitor& v) override { v.Field("count", count); }
    void CheckBuilt(ContentCheck& check) const override { check.Offer("stop", count); }
};

/// Needs a Guard on its own object, codes of 0 or more, and stop `stop` of the scene with build
/// index `scene` (when it is 0 or more): one of each kind of built-tree check.
class Lock final : public JournalBehaviour {
public:
    std::vector<int> codes;
    // The default of -1 switches the stop requirement off, since 0 is already a valid build index.
    int scene = -1;
    int stop = 0;
    void Fields(FieldVisitor& v) override {
        v.Field("codes", codes);
        v.Field("scene", scene);
        v.Field("stop", stop);
    }
    void CheckBuilt(ContentCheck& check) const override {
        // The three checks are independent and none returns early, so one Lock can be refused for
        // several reasons in a single pass.
        if (!Object().FindBehaviour<Guard>())
            check.Refuse("", "expected a Guard on the same object");
        for (std::size_t i = 0; i < codes.size(); ++i) {
            // Names the failing entry by its index: codes {4, -1} give one refusal, at "codes/1".
            if (codes[i] < 0) check.Refuse("codes/" + std::to_string(i), "expected 0 or more");
        }
        if (scene >= 0) check.Require("stop", scene, "stop", stop);
    }
};

/// The fixture's types; behaviours write their created-hooks into `journal` when given.
inline ContentTypes FixtureTypes(Journal* journal = nullptr) {
    ContentTypes types;
    // The pointer argument exists so that T can be deduced; callers pass null and it is not read.
    // The inner lambda captures `journal` by value, because the stored factory outlives this
    // function's parameters.
    auto add = [&]<typename T>(const char* name, T*) {
        types.behaviours.Add({name, typeid(T), [journal] {
                                  auto made = std::make_unique<T>();
                                  made->journal = journal;
                                  return std::unique_ptr<Behaviour>(std::move(made));
                              }});
    };
    add("Guard", static_cast<Guard*>(nullptr));
    add("LevelLogic", static_cast<LevelLogic*>(nullptr));
    add("Spawner", static_cast<Spawner*>(nullptr));
    add("Stops", static_cast<Stops*>(nullptr));
    add("Lock", static_cast<Lock*>(nullptr));
    types.assets.Register<WeaponRecord>("WeaponRecord");
    return types;
}

// TAPSTRIKE_TEST_DATA_DIR has to be defined for the build, as a path string, so the tests do not
// depend on the working directory.
inline std::filesystem::path FixtureContent() {
    return std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "content";
}

} // namespace engine::testing
