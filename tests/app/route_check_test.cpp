// `check-content`'s route check on small level scenes: one pattern whose character walks from
// its start to a stop, on to a move point, flies to a second stop and walks to the evacuation
// point, while the hostages walk and fly out beside it; one piece of dressing per case, in the
// way or not. The shipped content passes it (the content test checks the whole folder).
#include "app/route_check.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <utility>

namespace {

using tapstrike::testing_support::TemporaryDirectory;

// Builds small content folders on disk and checks which route segments CheckLevelRoutes reports as
// blocked. LevelScene writes one scene text with a fixed route and leaves gaps for the dressing of
// a case; Wall makes the usual obstacle, and Clear and Crossed pair the dressing with the expected
// answer. The parameterised test writes the files, runs the check and compares the first error's
// file, pointer and message. Pointers depend on the position of objects in LevelScene, so its
// order of objects and children must stay in step with the expected pointers.
void Write(const std::filesystem::path& file, const std::string& text) {
    // Does nothing for a folder that is already there, so several files can go into the same one.
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // check reads it. An existing file is replaced, not added to.
    std::ofstream(file) << text;
}

// The route: start (4,0,0) → stop 0 (-4,0,0) → move (-10,0,0) → flight (peak 4 up) →
// stop 1 (-20,0,0) → evacuation (-26,0,0); the hostages walk (-30,0,3) → (-32,0,3) and fly to
// (-50,6,3). `land` is put among the land's children, `outside` at the scene's root, and a
// second pattern's land holds `other` (that pattern only walks from the start to stop 0).
std::string LevelScene(const std::string& land, const std::string& outside = "",
                       const std::string& other = "", const std::string& flight = "4") {
    // A hump of three keys: 0 at the start, the peak at half time, 0 at the end. The peak is
    // pasted in as text, so it must be a valid JSON number. The character's flight and the
    // hostages' flight out share this curve.
    const std::string curve = R"({"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
        {"time": 0.5, "value": )" +
                              flight + R"(, "inTangent": 0, "outTangent": 0},
        {"time": 1, "value": 0, "inTangent": 0, "outTangent": 0}]})";
    // The lambda is called on the spot with "a", which makes the land's id "aland". The second
    // pattern follows after a comma, so the two are elements 0 and 1 of the levels array, the
    // numbers that the messages give.
    const std::string pattern = [&](const std::string& p) {
        return R"({"levelLand": ")" + p + R"(land", "startPosition": "start",
          "evacuationPoint": "evac",
          "evacuationZone": {"startEvacPos": "es", "moveEvacPos": "em", "endEvacPos": "ee",
                             "curve": )" +
               curve + R"(},
          "levelIterations": [
            {"humans": [], "reachPlayerPosition": "stop0", "movePoints": ["move"],
             "flyToNextMovePoint": true, "flyYCurve": )" +
               curve + R"(, "speed": 1},
            {"humans": [], "reachPlayerPosition": "stop1"}]})";
    }("a") + "," + R"({"levelLand": "bland", "startPosition": "start",
        "levelIterations": [{"humans": [], "reachPlayerPosition": "stop0"}]})";
    // The order fixes the expected pointers. Eight route points and the ground take children 0 to
    // 8 of Land A, so the dressing is child 9; Land B is object 1, and an object given as
    // `outside` becomes object 2, ahead of Level. The ground is 1 thick with its centre at -0.5,
    // so its top is at height 0, just where the route runs. Both lands are inactive in the scene,
    // yet their colliders count.
    return R"({"objects": [
      {"id": "aland", "name": "Land A", "active": false, "children": [
        {"id": "start", "name": "Start", "position": [4, 0, 0]},
        {"id": "stop0", "name": "Stop 0", "position": [-4, 0, 0]},
        {"id": "move", "name": "Move", "position": [-10, 0, 0]},
        {"id": "stop1", "name": "Stop 1", "position": [-20, 0, 0]},
        {"id": "evac", "name": "Evacuation", "position": [-26, 0, 0]},
        {"id": "es", "name": "Evacuation start", "position": [-30, 0, 3]},
        {"id": "em", "name": "Evacuation walk", "position": [-32, 0, 3]},
        {"id": "ee", "name": "Evacuation end", "position": [-50, 6, 3]},
        {"name": "Ground", "position": [-20, -0.5, 0], "scale": [60, 1, 16],
         "behaviours": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]})" +
           (land.empty() ? "" : ",\n        " + land) + R"(]},
      {"id": "bland", "name": "Land B", "active": false, "children": [)" +
           other + R"(]})" + (outside.empty() ? "" : ",\n      " + outside) + R"(,
      {"name": "Level", "behaviours": [{"type": "LevelController", "fields": {"levels": [)" +
           pattern + R"(]}}]}
    ]})";
}

// A unit box scaled to 0.4 by 2 by 3: at [0, 1, 0] it fills x from -0.2 to 0.2, y from 0 to 2 and
// z from -1.5 to 1.5. `more` is pasted inside the collider's fields, so it can add a field, or
// close the collider with }} and open another behaviour, which the closing brackets here then
// finish.
std::string Wall(const std::string& position, const std::string& more = "") {
    return R"({"name": "Wall", "position": )" + position +
           R"(, "scale": [0.4, 2, 3], "behaviours": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1])" +
           more + "}}]}";
}

struct RouteCase {
    const char* what;
    std::string land;    // among the played land's children
    std::string outside; // at the scene's root
    std::string other;   // in the other pattern's land
    std::string flight;  // the flights' peak height
    std::string pointer; // of the first error expected; empty: none
    std::string message; // a part of its message
    // How many errors are expected in all. A wall at the scene's root stands in both patterns and
    // blocks the first walk of each, which makes 2.
    std::size_t count;
};

// The empty pointer is what marks the case as expecting no error.
RouteCase Clear(const char* what, std::string land, std::string outside = "",
                std::string other = "", std::string flight = "4") {
    return {what, std::move(land), std::move(outside), std::move(other), std::move(flight), "", "",
            0};
}
// The dressing has no defaults here, so that every case states where its obstacle stands and how
// high the flight goes.
RouteCase Crossed(const char* what, std::string land, std::string outside, std::string other,
                  std::string flight, std::string pointer, std::string message,
                  std::size_t count = 1) {
    return {what,
            std::move(land),
            std::move(outside),
            std::move(other),
            std::move(flight),
            std::move(pointer),
            std::move(message),
            count};
}

class RouteCheck : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteCheck, ReportsEachSegmentThroughAStaticColliderAtTheCollider) {
    const RouteCase& c = GetParam();
    TemporaryDirectory folder;
    // The files are the same for each case except the level scene; the two templates are written
    // even when no object in it uses them.
    Write(folder.path / "build.json",
          R"({"scenes": ["scenes/base.scene.json", "scenes/level.scene.json"]})");
    Write(folder.path / "scenes/base.scene.json", R"({"objects": []})");
    Write(folder.path / "scenes/level.scene.json",
          LevelScene(c.land, c.outside, c.other, c.flight));
    // The box is centred half its height up, so a crate placed at [-7, 0, 0] stands on the ground
    // and fills x from -7.5 to -6.5, across the walk from -4 to -10.
    Write(folder.path / "templates/Crate.template.json",
          R"({"objects": [{"name": "Crate", "behaviours": [{"type": "BoxCollider",
               "fields": {"center": [0, 0.5, 0], "size": [1, 1, 1]}}]}]})");
    // The post has the id "start", as the route's first point does. Placed at [-7, 0, 4] it stands
    // at z 5, away from the route; a check that mixed up the ids would start the walk there.
    Write(folder.path / "templates/Prop.template.json",
          R"({"objects": [{"name": "Prop", "children": [{"id": "start", "name": "Post",
               "position": [0, 0, 1], "behaviours": [{"type": "BoxCollider"}]}]}]})");

    const engine::ContentErrors errors = app::CheckLevelRoutes(folder.path);
    // A clear case ends here, since there is no errors[0] to look at.
    if (c.pointer.empty()) {
        EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        return;
    }
    // Stops on a wrong count, because the lines below read the first error. With two errors, only
    // the first is compared in detail.
    ASSERT_EQ(errors.size(), c.count) << engine::FormatErrors(errors);
    EXPECT_EQ(errors[0].file, "scenes/level.scene.json");
    EXPECT_EQ(errors[0].pointer, c.pointer);
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
}

const std::string InLand = "/objects/0/children/9";

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteCheck,
    ::testing::Values(
        Clear("nothing in the way: the ground under the route is no wall", ""),
        Crossed("a wall across the walk from the start", Wall("[0, 1, 0]"), "", "", "4",
                InLand + "/behaviours/0",
                "level pattern 0: the walk from Start to Stop 0 passes through the static "
                "collider of 'Wall'"),
        Clear("a wall just clear of the walk's side", Wall("[0, 1, 2.0]")),
        Crossed("a wall grazed by the character's breadth", Wall("[0, 1, 1.7]"), "", "", "4",
                InLand + "/behaviours/0", "the walk from Start to Stop 0"),
        Clear("a wall flown over", Wall("[-15, 1, 0]")),
        Crossed("a wall the flight is too low for", Wall("[-15, 1, 0]"), "", "", "0.5",
                InLand + "/behaviours/0", "the flight from Move to Stop 1"),
        Clear("a loose crate (a rigid body) in the way is knocked aside, not walked through",
              Wall("[0, 1, 0]", R"(}}, {"type": "RigidBody", "fields": {"mass": 2)")),
        Clear("a trigger in the way", Wall("[0, 1, 0]", R"(, "isTrigger": true)")),
        Clear("a character in the way", Wall("[0, 1, 0]", R"(}}, {"type": "Enemy", "fields": {)")),
        Crossed(
            "a sphere on the walk to the evacuation point",
            R"({"name": "Ball", "position": [-24, 1, 0], "behaviours": [{"type": "SphereCollider", "fields": {"radius": 0.5}}]})",
            "", "", "4", InLand + "/behaviours/0",
            "the walk from Stop 1 to Evacuation passes through the static collider of 'Ball'"),
        Crossed("a template's collider, reported at its placement",
                R"({"name": "Crate by the stop", "template": "Crate", "position": [-7, 0, 0]})", "",
                "", "4", InLand, "the walk from Stop 0 to Move"),
        Clear("a template's ids are its own: its 'start' is not the route's",
              R"({"name": "Prop", "template": "Prop", "position": [-7, 0, 4]})"),
        Crossed("a wall on the hostages' walk out", Wall("[-31, 1, 3]"), "", "", "4",
                InLand + "/behaviours/0", "the hostages' walk from Evacuation start"),
        Crossed("outside every land, it stands in every pattern", "", Wall("[0, 1, 0]"), "", "4",
                "/objects/2/behaviours/0", "level pattern 0: the walk from Start", 2),
        Clear("another pattern's land is gone while this one plays", "", "", Wall("[-7, 1, 0]")),
        Crossed("but it stands in its own pattern", "", "", Wall("[0, 1, 0]"), "4",
                "/objects/1/children/0/behaviours/0", "level pattern 1: the walk from Start")),
    [](const ::testing::TestParamInfo<RouteCase>& info) {
        std::string name;
        // Turns the description into a name GoogleTest accepts: "a wall flown over" becomes
        // a_wall_flown_over. Two descriptions that differ only in punctuation would give the same
        // name and be refused. The cast is needed because isalnum is undefined for negative
        // values, which a plain char can hold.
        for (const char* p = info.param.what; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(RouteCheck, NoShippedLevelWalksThroughAWallOrAProp) {
    // Runs on the real content folder, so a change to a level can fail this test with no change to
    // the code; the formatted errors say where.
    const engine::ContentErrors errors = app::CheckLevelRoutes(TAPSTRIKE_CONTENT_DIR);
    EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
}

// The route check must stay silent and not crash on input it can't use, in three stages: no build
// list, valid JSON with wrong types, and text that is no JSON at all.
TEST(RouteCheck, AFolderWhoseFilesDoNotReadIsLeftToTheContentCheck) {
    TemporaryDirectory folder;
    EXPECT_TRUE(app::CheckLevelRoutes(folder.path).empty()) << "no build list";
    Write(folder.path / "build.json", R"({"scenes": ["scenes/level.scene.json", 7]})");
    // Each value here has the wrong type or leads nowhere: a number for the land's id, a start
    // that no object has, text for the iterations and for the children, and bare numbers in place
    // of a pattern and an object.
    Write(folder.path / "scenes/level.scene.json",
          R"({"objects": [{"name": "Level", "behaviours": [{"type": "LevelController",
               "fields": {"levels": [{"levelLand": 3, "startPosition": "nowhere",
               "levelIterations": "none"}, 5]}}]}, 12, {"children": "none"}]})");
    EXPECT_TRUE(app::CheckLevelRoutes(folder.path).empty());
    Write(folder.path / "scenes/level.scene.json", "{ not json");
    EXPECT_TRUE(app::CheckLevelRoutes(folder.path).empty());
}

} // namespace
