// Bad content: every kind of mistake is reported once with its file, member and what was
// expected, and a load of a bad scene leaves nothing behind.
#include "fixture_types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace engine::testing {
namespace {

/// A content folder in the temporary directory, removed afterwards: the fixture's template and
/// assets plus the files a case adds.
class ScratchContent {
public:
    // Builds a small content folder that each case then spoils: a build list with one scene and no
    // objects in it. The random number in the folder name keeps test processes that run at the
    // same time out of each other's files.
    ScratchContent() {
        std::random_device seed;
        root = std::filesystem::temp_directory_path() /
               ("tapstrike-content-" + std::to_string(seed()));
        std::filesystem::create_directories(root);
        // Templates and assets are copied because cases name some they do not write themselves,
        // such as the template "Enemy" and the asset "Height".
        std::filesystem::copy(FixtureContent() / "templates", root / "templates",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(FixtureContent() / "assets", root / "assets",
                              std::filesystem::copy_options::recursive);
        // Scene s gets build index 0. A case that writes no build.json of its own relies on this
        // list, which is why a wrong index is answered with the range "0 to 0".
        Write("build.json", R"({"scenes": ["scenes/s.scene.json"]})");
        Write("scenes/s.scene.json", R"({"objects": []})");
    }
    // The overload taking an error code is used so that a folder that cannot be removed does not
    // throw out of the destructor, which would end the whole test program.
    ~ScratchContent() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A copy would share the folder on disk, and the first of the two to be destroyed would delete
    // it under the other.
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    // Creates the parent folders first, then replaces whatever the file held, so a case can
    // overwrite build.json or the scene the constructor wrote. Binary mode keeps the bytes exactly
    // as given, which matters for the case that counts them. The stream is a temporary, so the
    // file is flushed and closed when the statement ends, before a check reads it.
    void Write(const std::string& file, std::string_view text) const {
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file, std::ios::binary) << text;
    }
    std::filesystem::path root;
};

// Turns errors into their printed lines and keeps their order, so comparing two lists also checks
// the order in which mistakes are reported.
std::vector<std::string> Texts(const ContentErrors& errors) {
    std::vector<std::string> texts;
    for (const ContentError& e : errors)
        texts.push_back(e.Text());
    return texts;
}

// One file written over the scratch folder and the lines a check of that folder must then give. An
// empty list means the content is accepted.
struct BadCase {
    const char* what;
    std::string file;
    std::string text;
    std::vector<std::string> expected; // whole lines, or a line's start when it ends in "…"
};

// Wraps a comma-separated list of behaviours in a scene with one object, so the pointers in the
// expected lines start with /objects/0/behaviours/ and the position in the list. The object's id
// "a" is fixed, and a case can refer to it.
std::string SceneWith(std::string_view behaviours) {
    return R"({"objects": [{"id": "a", "name": "A", "behaviours": [)" + std::string(behaviours) +
           "]}]}";
}

// Zero or fewer times gives an empty text.
std::string RepeatText(std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

/// "/0/0/.../0": the pointer of the innermost of `levels` arrays nested in an array.
std::string DeepPointer(int levels) {
    // The depth case uses 254 levels: the file's outer object, "fields" and the "keys" array are
    // levels 1 to 3, so 254 further arrays end at level 257, the first one past the limit of 256.
    return RepeatText("/0", levels);
}

/// One object with `depth` objects nested through "children".
std::string NestedChildren(int depth) {
    // Writes all the openings, then all the closings, which leaves the innermost "children" empty.
    // Every object has the same id, yet the case expects no duplicate-id line, because the depth
    // is refused before ids are looked at. Each step down adds two levels, an array and an object:
    // /objects/0 is level 3, so 127 steps reach 3 + 254 = 257, the first level refused.
    return RepeatText(R"({"id": "n", "name": "N", "children": [)", depth) + RepeatText("]}", depth);
}

// Each case runs through CheckContent alone, with no engine, and must give exactly its lines: a
// missing, an extra or a repeated report fails it.
TEST(BadContent, EveryMistakeIsReportedOnceWithItsMember) {
    // Where a case holds several mistakes, its lines follow their order in the file, which shows
    // that checking goes on after the first one. Two cases depend on exact lengths. The invalid
    // JSON is 13 characters long, so the error is at column 14, just past its end. The long file
    // has MaxContentFileBytes spaces inside a little JSON, so the wrapping alone takes it over the
    // limit, and its unknown member "pad" goes unreported because the length is refused first.
    const std::vector<BadCase> cases = {
        {"invalid JSON",
         "scenes/s.scene.json",
         R"({"objects": [)",
         {"scenes/s.scene.json: invalid JSON at line 1, column 14: …"}},
        {"unknown behaviour type",
         "scenes/s.scene.json",
         SceneWith(R"({"type": "Robot"})"),
         {"scenes/s.scene.json: /objects/0/behaviours/0/type: unknown behaviour type 'Robot'; "
          "register it with "
          "BehaviourRegistry::Register"}},
        {"unknown field",
         "scenes/s.scene.json",
         SceneWith(R"({"type": "Guard", "fields": {"speeed": 1}})"),
         {"scenes/s.scene.json: /objects/0/behaviours/0/fields/speeed: unknown field 'speeed' of "
          "Guard; expected one "
          "of: head, partner, watch, stats, tint, side, path"}},
        {"wrong kind, nested",
         "scenes/s.scene.json",
         SceneWith(
             R"({"type": "Guard", "fields": {"stats": {"health": "full"}, "path": [[0, 0]]}})"),
         {"scenes/s.scene.json: /objects/0/behaviours/0/fields/stats/health: expected an integer, "
          "found a string",
          "scenes/s.scene.json: /objects/0/behaviours/0/fields/path/0: expected 3 numbers [x, y, "
          "z], found an array"}},
        {"bad colour and enum",
         "scenes/s.scene.json",
         SceneWith(R"({"type": "Guard", "fields": {"tint": "#12345", "side": "Robot"}})"),
         {"scenes/s.scene.json: /objects/0/behaviours/0/fields/tint: expected a colour "
          "\"#rrggbb\", \"#rrggbbaa\" or "
          "[r, g, b] / [r, g, b, a] in 0..1, found \"#12345\"",
          "scenes/s.scene.json: /objects/0/behaviours/0/fields/side: expected one of Hostage, "
          "Enemy or Player, found "
          "\"Robot\""}},
        {"dangling reference",
         "scenes/s.scene.json",
         SceneWith(R"({"type": "Guard", "fields": {"head": "nobody"}})"),
         {"scenes/s.scene.json: /objects/0/behaviours/0/fields/head: dangling reference: no object "
          "with id 'nobody' "
          "in this file"}},
        {"reference of the wrong type",
         "scenes/s.scene.json",
         SceneWith(
             R"({"type": "Spawner", "id": "s"}, {"type": "Guard", "fields": {"partner": "s"}})"),
         {"scenes/s.scene.json: /objects/0/behaviours/1/fields/partner: 's' is a Spawner, expected "
          "a Guard"}},
        {"object without the wanted behaviour",
         "scenes/s.scene.json",
         SceneWith(R"({"type": "Guard", "fields": {"partner": "a"}})"),
         {}}, // "a" carries this very Guard: an object id stands for its Guard, so this is fine
        {"missing template (field)",
         "scenes/s.scene.json",
         SceneWith(R"({"type": "Spawner", "fields": {"spawn": "Boss"}})"),
         {"scenes/s.scene.json: /objects/0/behaviours/0/fields/spawn: missing template 'Boss'; "
          "expected the name of a "
          "templates/.../<name>.template.json file"}},
        {"missing template (placement)",
         "scenes/s.scene.json",
         R"({"objects": [{"template": "Boss"}]})",
         {"scenes/s.scene.json: /objects/0/template: missing template 'Boss'; expected the name of "
          "a "
          "templates/.../<name>.template.json file"}},
        {"missing asset",
         "scenes/s.scene.json",
         SceneWith(R"({"type": "Spawner", "fields": {"weapon": "Axe"}})"),
         {"scenes/s.scene.json: /objects/0/behaviours/0/fields/weapon: missing asset 'Axe'; "
          "expected the name of an "
          "assets/.../<name>.asset.json file"}},
        {"asset of another type",
         "scenes/s.scene.json",
         SceneWith(R"({"type": "Spawner", "fields": {"weapon": "Height"}})"),
         {"scenes/s.scene.json: /objects/0/behaviours/0/fields/weapon: asset 'Height' is a "
          "AnimationCurve, expected a "
          "WeaponRecord"}},
        {"override of an unknown id",
         "scenes/s.scene.json",
         R"({"objects": [{"template": "Enemy", "overrides": {"gaurd": {"side": "Enemy"}}}]})",
         {"scenes/s.scene.json: /objects/0/overrides/gaurd: template 'Enemy' has no behaviour with "
          "id 'gaurd' (nor one "
          "of that type on its root)"}},
        {"override of an unknown field",
         "scenes/s.scene.json",
         R"({"objects": [{"template": "Enemy", "overrides": {"Guard": {"hp": 1}}}]})",
         {"scenes/s.scene.json: /objects/0/overrides/Guard/hp: unknown field 'hp' of Guard; "
          "expected one of: head, "
          "partner, watch, stats, tint, side, path"}},
        {"object shape",
         "scenes/s.scene.json",
         R"({"objects": [{"id": "x", "layer": 40, "colour": 1, "children": [{"id": "x", "position": [1, 2]}]}]})",
         {"scenes/s.scene.json: /objects/0/layer: expected a layer number 0..31, found 40",
          "scenes/s.scene.json: /objects/0/colour: unknown member 'colour' of an object; expected "
          "one of: id, name, "
          "tag, layer, active, position, rotation, scale, behaviours, children, template, "
          "overrides",
          "scenes/s.scene.json: /objects/0/children/0/id: local id 'x' is used twice in this file",
          "scenes/s.scene.json: /objects/0/children/0/position: expected 3 numbers [x, y, z], "
          "found an array"}},
        {"template with two roots",
         "templates/Pair.template.json",
         R"({"objects": [{}, {}]})",
         {"templates/Pair.template.json: /objects: a template has exactly one root object, found "
          "2"}},
        {"template placing itself",
         "templates/Loop.template.json",
         R"({"objects": [{"children": [{"template": "Loop"}]}]})",
         {"templates/Loop.template.json: template 'Loop' places itself: Loop → Loop"}},
        {"unknown asset type",
         "assets/Axe.asset.json",
         R"({"type": "Sword", "fields": {}})",
         {"assets/Axe.asset.json: /type: unknown asset type 'Sword'; register it with "
          "AssetTypeRegistry::Register"}},
        {"asset field of the wrong kind",
         "assets/Axe.asset.json",
         R"({"type": "WeaponRecord", "fields": {"damage": true, "weaponPrefab": "Boss"}})",
         {"assets/Axe.asset.json: /fields/damage: expected an integer, found a boolean",
          "assets/Axe.asset.json: /fields/weaponPrefab: missing template 'Boss'; expected the name "
          "of a "
          "templates/.../<name>.template.json file"}},
        {"curve keys out of order",
         "assets/Bump.asset.json",
         R"({"type": "AnimationCurve", "fields": {"keys": [{"time": 1}, {"time": 0}]}})",
         {"assets/Bump.asset.json: /fields/keys: expected keys in ascending time"}},
        {"build list leaving the folder",
         "build.json",
         R"({"scenes": ["../other.scene.json", "scenes/gone.scene.json", 3]})",
         {"build.json: /scenes/0: expected a relative path inside the content folder ending in "
          ".scene.json, found "
          "\"../other.scene.json\"",
          "build.json: /scenes/1: missing scene file 'scenes/gone.scene.json'",
          "build.json: /scenes/2: expected the path of a scene file, found an integer"}},
        // Nesting past the limit is refused at the value that goes too deep, before any tree
        // is built; whole-file problems carry no pointer.
        {"asset nested too deep",
         "assets/Bump.asset.json",
         R"({"type": "AnimationCurve", "fields": {"keys": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}}",
         {"assets/Bump.asset.json: /fields/keys" + DeepPointer(254) +
          ": nested too deep; expected at most 256 levels of arrays and objects"}},
        {"children nested too deep",
         "scenes/s.scene.json",
         R"({"objects": [)" + NestedChildren(10000) + "]}",
         {"scenes/s.scene.json: /objects/0" + RepeatText("/children/0", 127) +
          ": nested too deep; expected at most 256 levels of arrays and objects"}},
        {"file too long",
         "scenes/s.scene.json",
         R"({"objects": [], "pad": ")" + std::string(MaxContentFileBytes, ' ') + "\"}",
         {"scenes/s.scene.json: too long: more than 16777216 bytes; expected at most 16777216 "
          "bytes"}},
        {"stray JSON file",
         "notes.json",
         "{}",
         {"notes.json: unknown kind of content file; expected a name ending in .scene.json, "
          ".template.json or "
          ".asset.json, or build.json at the top"}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so a file written by one, such as a broken template, cannot
        // add errors to the next.
        ScratchContent folder;
        folder.Write(c.file, c.text);
        const std::vector<std::string> found = Texts(CheckContent(folder.root, FixtureTypes()));
        // The sizes must match before the loop below indexes the expected lines by the found ones.
        // This assertion leaves the test, so after a wrong count the remaining cases do not run.
        ASSERT_EQ(found.size(), c.expected.size()) << ::testing::PrintToString(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::string& expected = c.expected[i];
            // The mark takes several bytes in UTF-8, so its length is taken from the string below
            // and not assumed to be one.
            const std::string ellipsis = "…";
            if (expected.ends_with(ellipsis)) {
                // Only the part before the mark is compared. The invalid JSON case needs this: its
                // line goes on with the parser's own wording, which the test does not pin down.
                EXPECT_TRUE(
                    found[i].starts_with(expected.substr(0, expected.size() - ellipsis.size())))
                    << found[i];
            } else {
                EXPECT_EQ(found[i], expected);
            }
        }
    }
}

// What each behaviour says of the built tree (Behaviour::CheckBuilt) and what scenes ask of each
// other: each refusal at the member that was written, in whichever file wrote it.
TEST(BadContent, BuiltTreeChecksNameTheMemberThatWasWritten) {
    // Like BadCase but with several files, since these mistakes show only when a template and its
    // placement, or two scenes, are seen together.
    struct TreeCase {
        const char* what;
        // Pairs of a path inside the folder and its text. Files not named here stay as the
        // constructor wrote them.
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> expected;
    };
    // Puts scene s at build index 0 and scene t at 1, so a Lock in s with "scene": 1 asks
    // something of t.
    const std::string twoScenes = R"({"scenes": ["scenes/s.scene.json", "scenes/t.scene.json"]})";
    // Stops are counted from 0, so a scene with a count of 2 has stops 0 and 1, and a request for
    // stop 3 is refused. When the field at fault is not written in the file, the line still points
    // at it and adds that the value came from the default or the template. When scene t has an
    // error of its own, only that error is expected: the request from s is not matched against it,
    // so one mistake does not cause a second report.
    const std::vector<TreeCase> cases = {
        {"a neighbour missing",
         {{"scenes/s.scene.json", SceneWith(R"({"type": "Lock"})")}},
         {"scenes/s.scene.json: /objects/0/behaviours/0: expected a Guard on the same object"}},
        {"a table entry",
         {{"scenes/s.scene.json",
           SceneWith(R"({"type": "Guard"}, {"type": "Lock", "fields": {"codes": [1, -2]}})")}},
         {"scenes/s.scene.json: /objects/0/behaviours/1/fields/codes/1: expected 0 or more"}},
        {"a placement's override is blamed, not the template",
         {{"templates/Gate.template.json",
           R"({"objects": [{"behaviours": [{"type": "Guard"}, {"type": "Lock", "id": "lock", "fields": {"codes": [1]}}]}]})"},
          {"scenes/s.scene.json",
           R"({"objects": [{"id": "g", "template": "Gate", "overrides": {"lock": {"codes": [-1]}}}]})"}},
         {"scenes/s.scene.json: /objects/0/overrides/lock/codes/0: expected 0 or more"}},
        {"a scene holding too few",
         {{"build.json", twoScenes},
          {"scenes/s.scene.json",
           SceneWith(R"({"type": "Guard"}, {"type": "Lock", "fields": {"scene": 1, "stop": 3}})")},
          {"scenes/t.scene.json", SceneWith(R"({"type": "Stops", "fields": {"count": 2}})")}},
         {"scenes/s.scene.json: /objects/0/behaviours/1/fields/stop: expected stop 3 in "
          "scenes/t.scene.json (build index 1), which has 2 (0 to 1)"}},
        {"a scene holding none, and a default that does not do",
         {{"build.json", twoScenes},
          {"scenes/s.scene.json",
           SceneWith(R"({"type": "Guard"}, {"type": "Lock", "fields": {"scene": 1}})")},
          {"scenes/t.scene.json", R"({"objects": []})"}},
         {"scenes/s.scene.json: /objects/0/behaviours/1/fields/stop: expected stop 0 in "
          "scenes/t.scene.json (build index 1), which has none (not set here: the default or the "
          "template's value does not do)"}},
        {"a build index past the list",
         {{"scenes/s.scene.json",
           SceneWith(R"({"type": "Guard"}, {"type": "Lock", "fields": {"scene": 5}})")}},
         {"scenes/s.scene.json: /objects/0/behaviours/1/fields/stop: expected the build index of "
          "a scene in build.json (0 to 0), found 5 (not set here: the default or the template's "
          "value does not do)"}},
        {"a scene with errors of its own is not matched",
         {{"build.json", twoScenes},
          {"scenes/s.scene.json",
           SceneWith(R"({"type": "Guard"}, {"type": "Lock", "fields": {"scene": 1, "stop": 3}})")},
          {"scenes/t.scene.json", SceneWith(R"({"type": "Stops", "fields": {"count": "2"}})")}},
         {"scenes/t.scene.json: /objects/0/behaviours/0/fields/count: expected an integer, found "
          "a string"}},
        {"the base scene listed again",
         {{"build.json", R"({"scenes": ["scenes/s.scene.json", "./scenes/s.scene.json"]})"}},
         {"build.json: /scenes/1: expected a scene other than the base scene; "
          "'./scenes/s.scene.json' is build index 0 already"}},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchContent folder;
        for (const auto& [file, text] : c.files)
            folder.Write(file, text);
        // Compares the whole list at once, so lines must be complete here; the "…" ending of the
        // other table has no meaning in this one.
        EXPECT_EQ(Texts(CheckContent(folder.root, FixtureTypes())), c.expected);
    }
}

// A load checks what the scenes loaded before asked of it, and what it asks of those already
// loaded; a scene that does not fit is refused before any of its hooks runs, in either order.
TEST(BadContent, ASceneThatDoesNotFitWhatAnotherAskedIsRefusedAtItsLoad) {
    // Asks for stop 3 of the scene at build index 1, which holds only stops 0 and 1. Each scene is
    // sound alone; only the pair does not fit.
    const std::string asking =
        SceneWith(R"({"type": "Guard"}, {"type": "Lock", "fields": {"scene": 1, "stop": 3}})");
    // The same line is expected in both orders. The asking file is blamed even when the asked
    // scene is the one being loaded, because the value that does not fit was written there.
    const std::string expected = "scenes/s.scene.json: /objects/0/behaviours/1/fields/stop: "
                                 "expected stop 3 in scenes/t.scene.json (build index 1), which "
                                 "has 2 (0 to 1)";
    // Each order reaches the check from another side: in one the new scene must satisfy a request
    // made earlier, in the other the new scene makes the request of one already loaded.
    for (const bool askingFirst : {true, false}) {
        SCOPED_TRACE(askingFirst ? "the asking scene first" : "the asked scene first");
        ScratchContent folder;
        folder.Write("build.json", R"({"scenes": ["scenes/s.scene.json", "scenes/t.scene.json"]})");
        folder.Write("scenes/s.scene.json", asking);
        folder.Write("scenes/t.scene.json",
                     SceneWith(R"({"type": "Stops", "fields": {"count": 2}})"));
        // Declared before the engine and so destroyed after it, because the fixture types are
        // given its address to record hooks in.
        Journal journal;
        Engine engine(QuietEngineConfig());
        Content& content = engine.Module<Content>();
        // The types are put in place before Open and the loads, which look up behaviours such as
        // Guard and Lock by name.
        content.Types() = FixtureTypes(&journal);
        // Open gives no errors although the two scenes do not fit: that is found when the second
        // one is loaded.
        ASSERT_TRUE(content.Open(folder.root).empty());

        // The scene loaded first must succeed whichever it is, since the other one is not there
        // yet to be matched with it.
        auto first = content.LoadSceneAsync(askingFirst ? 0 : 1);
        // The load is asynchronous, and one frame is enough to finish it.
        engine.Frame(1.0f / 60.0f);
        ASSERT_TRUE(first->IsDone() && !first->Failed()) << FormatErrors(first->Errors());
        // A copy taken once the first scene is in. Its hooks may have written entries, so the
        // later check compares with this copy and does not expect an empty journal.
        const Journal before = journal;
        // Still empty after a load that succeeded, so the entry found at the end can only come
        // from the second load.
        EXPECT_TRUE(content.FirstFailedLoad().empty());

        auto second = content.LoadSceneAsync(askingFirst ? 1 : 0);
        engine.Frame(1.0f / 60.0f);
        ASSERT_TRUE(second->IsDone());
        EXPECT_EQ(Texts(second->Errors()), std::vector<std::string>{expected});
        // A refused load is done but hands out no scene, so a caller has to look at the errors
        // before using the result.
        EXPECT_EQ(second->GetScene(), nullptr);
        EXPECT_EQ(journal, before) << "no hook of the refused scene ran";
        // The content system keeps the errors of the failed load as well, so they can be read
        // without holding on to the load itself.
        EXPECT_EQ(Texts(content.FirstFailedLoad()), std::vector<std::string>{expected});
    }
}

// The error belongs to the template's file, so it is reported there and not once for each object
// that places it.
TEST(BadContent, ABrokenTemplateIsListedOnceThoughPlacedTwice) {
    ScratchContent folder;
    // No fixture type is named "Box", so the template is broken by itself, before any scene places
    // it.
    folder.Write("templates/Crate.template.json",
                 R"({"objects": [{"behaviours": [{"type": "Box"}]}]})");
    folder.Write("scenes/s.scene.json",
                 R"({"objects": [{"template": "Crate"}, {"template": "Crate"}]})");
    EXPECT_EQ(Texts(CheckContent(folder.root, FixtureTypes())),
              (std::vector<std::string>{
                  "templates/Crate.template.json: /objects/0/behaviours/0/type: unknown behaviour "
                  "type 'Box'; register it with BehaviourRegistry::Register"}));
}

// Compares the engine before and after a load that fails: live references, scene count, active
// scene and hooks run must all be as they were. The faulty object also places the template "Enemy"
// as a child, so the load that is dropped includes a template copy.
TEST(BadContent, AFailedLoadLeavesNothingBehind) {
    ScratchContent folder;
    // The first behaviour is fine, the second has a dangling reference: the whole load fails.
    folder.Write("scenes/s.scene.json", R"({"objects": [
        {"name": "Good", "behaviours": [{"type": "Guard"}]},
        {"name": "Bad", "children": [{"template": "Enemy"}], "behaviours": [{"type": "LevelLogic", "fields": {"player": "ghost"}}]}
    ]})");
    Journal journal;
    Engine engine(QuietEngineConfig());
    Content& content = engine.Module<Content>();
    content.Types() = FixtureTypes(&journal);
    // Succeeds although the scene holds a dangling reference: a scene's own mistakes come out when
    // it is loaded.
    ASSERT_TRUE(content.Open(folder.root).empty());
    // Counted after Open and before the load, so whatever opening the content created is already
    // included and a difference can only come from the load.
    const std::size_t liveBefore = engine.Refs().LiveCount();
    const std::size_t scenesBefore = engine.Scenes().size();
    // Kept as a reference so that the last check can compare addresses: it must be the very same
    // scene, not one that merely looks alike.
    Scene& activeBefore = engine.ActiveScene();

    auto load = content.LoadSceneAsync(0);
    engine.Frame(1.0f / 60.0f);
    ASSERT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Failed());
    EXPECT_EQ(Texts(load->Errors()),
              (std::vector<std::string>{"scenes/s.scene.json: /objects/1/behaviours/0/fields/"
                                        "player: dangling reference: no object with id 'ghost' "
                                        "in this file"}));
    // The failure also goes to the engine's log, with "content: " in front, so it shows even when
    // nobody reads the load's errors.
    EXPECT_TRUE(engine.GetLog().HasErrorContaining(
        "content: scenes/s.scene.json: /objects/1/behaviours/0"));
    // The first object is sound, yet not even its hooks may run: hooks wait until the whole scene
    // is known to be good.
    EXPECT_TRUE(journal.empty()) << "no hook ran for the half-built scene";
    EXPECT_EQ(load->GetScene(), nullptr);
    // The build index must not lead to a scene that was dropped.
    EXPECT_EQ(engine.FindSceneByBuildIndex(0), nullptr);
    EXPECT_EQ(engine.Refs().LiveCount(), liveBefore);
    EXPECT_EQ(engine.Scenes().size(), scenesBefore);
    EXPECT_EQ(&engine.ActiveScene(), &activeBefore);
}

// The path begins inside the folder and has the right ending, but its two ".." steps climb out:
// one cancels "scenes", the other leaves the root. Looking only at how the path starts would let
// it through.
TEST(BadContent, ABuildEntryOutsideTheFolderIsNeverLoaded) {
    ScratchContent folder;
    folder.Write("build.json", R"({"scenes": ["scenes/../../outside.scene.json"]})");
    Engine engine(QuietEngineConfig());
    Content& content = engine.Module<Content>();
    content.Types() = FixtureTypes();
    // Open reports the entry but the content stays usable, and the entry keeps its build index, so
    // loading index 0 below still refers to it.
    EXPECT_EQ(content.Open(folder.root).size(), 1u);
    auto load = content.LoadSceneAsync(0);
    // Done at once, without a frame in between, because the entry is refused before there is
    // anything to load.
    EXPECT_TRUE(load->IsDone());
    // The load gives its own short line and refers to the errors of Open for the reason, instead
    // of repeating it.
    EXPECT_EQ(Texts(load->Errors()),
              (std::vector<std::string>{"build.json: /scenes/0: this build list entry is not "
                                        "a usable scene file (see the errors of Open)"}));
}

TEST(BadContent, AMissingFolderOrBuildListIsReported) {
    // No types are registered here, and none are needed, because the missing folder is reported
    // before any file is read. The line names the full path, as there is no content root to be
    // relative to.
    EXPECT_EQ(Texts(CheckContent("/nonexistent/tapstrike", ContentTypes())),
              (std::vector<std::string>{"/nonexistent/tapstrike: content folder not found; "
                                        "expected a folder with build.json"}));
    ScratchContent folder;
    // Removes only the build list and leaves the scene, templates and assets in place. One line is
    // expected, so the files that remain cause no further errors when no list names them.
    std::filesystem::remove(folder.root / "build.json");
    EXPECT_EQ(Texts(CheckContent(folder.root, FixtureTypes())),
              (std::vector<std::string>{
                  "build.json: missing; expected {\"scenes\": [...]} listing the scene files by "
                  "build index"}));
}

} // namespace
} // namespace engine::testing
