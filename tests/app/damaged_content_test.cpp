// The shipped content, damaged one way at a time in a copy: check-content names the file and
// member of each fault the game's built-tree checks refuse, and a headless run on such content
// stops with exit 2 and the same message instead of waiting for a level that never loads.
#include "app/app_paths.h"
#include "app/headless_run.h"
#include "app/options.h"
#include "app_test_support.h"
#include "engine/assets/content.h"
#include "game/content_types.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

namespace app {
namespace {

using Json = nlohmann::ordered_json;
using testing::TemporaryDirectory;

/// A copy of the shipped content folder whose JSON files a case edits.
class ContentCopy {
public:
    // The member initialisers have already run when this body starts, so root holds its path
    // before the copy is made into it.
    ContentCopy() {
        // The recursive option is needed because scenes and templates lie in subfolders. Without
        // it their files would be missing from the copy.
        std::filesystem::copy(TAPSTRIKE_CONTENT_DIR, root,
                              std::filesystem::copy_options::recursive);
    }
    [[nodiscard]] Json Read(const std::string& file) const {
        return Json::parse(testing::ReadFile(root / file));
    }
    // Replaces the whole file, or creates it if there is none, which is how a case adds a new
    // scene. The stream is a temporary, so it is flushed and closed at the end of the statement
    // and a following read sees the new text.
    void Write(const std::string& file, const Json& document) const {
        std::ofstream(root / file) << document.dump(1);
    }
    // Runs the edit on a parsed document in memory and then writes that document back. The edit
    // runs before Edit returns, so a lambda may fill in variables of its caller, as the cases do
    // with the pointer they expect in the error.
    void Edit(const std::string& file, const std::function<void(Json&)>& edit) const {
        Json document = Read(file);
        edit(document);
        Write(file, document);
    }

    // Must stay declared above root: members are initialised in order of declaration, and root is
    // built from scratch.path.
    TemporaryDirectory scratch;
    std::filesystem::path root = scratch.path / "content";
};

/// The JSON pointer of the first behaviour of `type` in a scene or template document (objects
/// and their children, depth first), or empty.
std::string FindBehaviour(const Json& objects, const std::string& type, const std::string& at) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Json& object = objects[i];
        const std::string here = at + "/" + std::to_string(i);
        if (object.contains("behaviours")) {
            const Json& behaviours = object["behaviours"];
            for (std::size_t b = 0; b < behaviours.size(); ++b) {
                // An object's own behaviours are tried before its children. A match in behaviour 1
                // of the first child of object 2 gives "/objects/2/children/0/behaviours/1".
                if (behaviours[b].value("type", "") == type)
                    return here + "/behaviours/" + std::to_string(b);
            }
        }
        if (object.contains("children")) {
            std::string found = FindBehaviour(object["children"], type, here + "/children");
            // An empty result means this subtree has no match, so the search goes on with the next
            // sibling.
            if (!found.empty()) return found;
        }
    }
    return {};
}
// Starts at the document's top-level "objects" array, which must exist. The pointer returned is
// therefore relative to the document root and can index the document directly.
std::string FindBehaviour(const Json& document, const std::string& type) {
    return FindBehaviour(document["objects"], type, "/objects");
}

// Relative to the content root. It serves both as the path to edit and as the start of the
// expected error text.
const std::string Base = "scenes/base.scene.json";

// Returns a reference into the caller's document, so writes through it change that document and it
// must not outlive it. The document must hold a GameCore: an empty search result would leave just
// "/fields", which points at the root.
Json& CoreFields(Json& base) {
    return base[Json::json_pointer(FindBehaviour(base, "GameCore") + "/fields")];
}

/// The first world's level scene: its build index, file and number of patterns, as authored.
struct FirstScene {
    // Zero-based position in the "scenes" array of build.json, the same number a level's sceneID
    // holds.
    int index = 0;
    std::string file;
    // Valid pattern numbers run from 0 to patterns - 1.
    int patterns = 0;
    /// "<file> (build index <index>)", as the errors name it.
    [[nodiscard]] std::string Named() const {
        return file + " (build index " + std::to_string(index) + ")";
    }
};
// Follows the content's own links: the first level's sceneID picks an entry in build.json, and the
// length of the LevelController's "levels" in that scene is the pattern count. Call it before
// damaging the copy, since it reads the very fields the cases overwrite.
FirstScene FirstWorldScene(const ContentCopy& copy) {
    Json base = copy.Read(Base);
    FirstScene first;
    first.index = CoreFields(base)["worlds"][0]["levels"][0]["sceneID"].get<int>();
    first.file = copy.Read("build.json")["scenes"][static_cast<std::size_t>(first.index)];
    const Json scene = copy.Read(first.file);
    first.patterns = static_cast<int>(
        scene[Json::json_pointer(FindBehaviour(scene, "LevelController") + "/fields/levels")]
            .size());
    return first;
}

// The damage function also builds the expected text, because the text depends on pointers, scene
// names and counts read from the copy.
struct DamageCase {
    const char* what;
    /// Damages the copy; returns the one error check-content must list.
    std::function<std::string(const ContentCopy&)> damage;
};

// The order matters: the headless test picks cases by position, 0 for the extra level and 4 for
// the world without levels. Add new cases at the end, or adjust those positions.
std::vector<DamageCase> DamageCases() {
    return {
        {"a world with a level more than its scene has patterns",
         [](const ContentCopy& copy) {
             const FirstScene scene = FirstWorldScene(copy);
             const int patterns = scene.patterns;
             std::string at;
             copy.Edit(Base, [&](Json& base) {
                 Json& levels = CoreFields(base)["worlds"][0]["levels"];
                 // Stops at patterns + 1 levels. With 3 patterns the world ends with 4 levels, and
                 // the one at index 3 has no pattern to match its place.
                 while (static_cast<int>(levels.size()) <= patterns) {
                     // Copied by value first, because push_back may reallocate the array and leave
                     // a reference to its last element dangling.
                     Json level = levels.back();
                     // Pattern 0 exists in the scene, so the copied level's place in the world is
                     // what gets refused, not its levelPatternID.
                     level["levelPatternID"] = 0;
                     levels.push_back(level);
                 }
                 at = FindBehaviour(base, "GameCore") + "/fields/worlds/0/levels/" +
                      std::to_string(patterns);
             });
             return Base + ": " + at + ": expected level pattern " + std::to_string(patterns) +
                    " in " + scene.Named() + ", which has " + std::to_string(patterns) + " (0 to " +
                    std::to_string(patterns - 1) + ")";
         }},
        {"an aim-hint pattern the scene does not have",
         [](const ContentCopy& copy) {
             const FirstScene scene = FirstWorldScene(copy);
             const int patterns = scene.patterns;
             std::string at;
             copy.Edit(Base, [&](Json& base) {
                 // With 3 patterns this asks for pattern 6, outside 0 to 2. The error points at
                 // the levelPatternID member itself, not at the level as in the case before.
                 CoreFields(base)["worlds"][0]["levels"][0]["levelPatternID"] = patterns + 3;
                 at = FindBehaviour(base, "GameCore") + "/fields/worlds/0/levels/0/levelPatternID";
             });
             return Base + ": " + at + ": expected level pattern " + std::to_string(patterns + 3) +
                    " in " + scene.Named() + ", which has " + std::to_string(patterns) + " (0 to " +
                    std::to_string(patterns - 1) + ")";
         }},
        {"a level naming a scene past the build list",
         [](const ContentCopy& copy) {
             const int scenes = static_cast<int>(copy.Read("build.json")["scenes"].size());
             std::string at;
             copy.Edit(Base, [&](Json& base) {
                 // With 4 scenes the valid indices are 0 to 3 and this one is 8.
                 CoreFields(base)["worlds"][0]["levels"][0]["sceneID"] = scenes + 4;
                 at = FindBehaviour(base, "GameCore") + "/fields/worlds/0/levels/0";
             });
             return Base + ": " + at +
                    ": expected the build index of a scene in build.json (0 to " +
                    std::to_string(scenes - 1) + "), found " + std::to_string(scenes + 4);
         }},
        {"a level naming a scene that is not a level scene",
         [](const ContentCopy& copy) {
             Json build = copy.Read("build.json");
             // Appended at the end so that the build indices other levels use stay as they were.
             // The new scene's index is then the new size less one.
             build["scenes"].push_back("scenes/empty.scene.json");
             copy.Write("build.json", build);
             // The file must exist and parse, so that the lack of patterns is the one fault left
             // to report.
             copy.Write("scenes/empty.scene.json", Json::parse(R"({"objects": []})"));
             const int index = static_cast<int>(build["scenes"].size()) - 1;
             std::string at;
             copy.Edit(Base, [&](Json& base) {
                 CoreFields(base)["worlds"][0]["levels"][0]["sceneID"] = index;
                 at = FindBehaviour(base, "GameCore") + "/fields/worlds/0/levels/0";
             });
             return Base + ": " + at +
                    ": expected level pattern 0 in scenes/empty.scene.json (build index " +
                    std::to_string(index) + "), which has none";
         }},
        {"a world without levels",
         [](const ContentCopy& copy) {
             std::string at;
             copy.Edit(Base, [&](Json& base) {
                 // Empties the second world and leaves the first one's levels alone, so the error
                 // must point at index 1. The content needs at least two worlds for this.
                 CoreFields(base)["worlds"][1]["levels"] = Json::array();
                 at = FindBehaviour(base, "GameCore") + "/fields/worlds/1/levels";
             });
             return Base + ": " + at + ": expected at least one level in the world";
         }},
        {"no world at all",
         [](const ContentCopy& copy) {
             std::string at;
             copy.Edit(Base, [&](Json& base) {
                 CoreFields(base)["worlds"] = Json::array();
                 at = FindBehaviour(base, "GameCore") + "/fields/worlds";
             });
             return Base + ": " + at + ": expected at least one world with one level";
         }},
        {"no progress asset",
         [](const ContentCopy& copy) {
             std::string at;
             copy.Edit(Base, [&](Json& base) {
                 // The member stays present with a JSON null, so the pointer in the error still
                 // leads to something in the file.
                 CoreFields(base)["playerData"] = nullptr;
                 at = FindBehaviour(base, "GameCore") + "/fields/playerData";
             });
             return Base + ": " + at + ": expected the PlayerData asset the run plays";
         }},
        {"an advert manager without an advert adapter",
         [](const ContentCopy& copy) {
             std::string at;
             copy.Edit(Base, [&](Json& base) {
                 const std::string screen = FindBehaviour(base, "HomeScreen");
                 // Cutting at "/behaviours" leaves the pointer of the owning object:
                 // "/objects/2/behaviours/1" becomes "/objects/2".
                 Json::json_pointer object(screen.substr(0, screen.find("/behaviours")));
                 Json& behaviours = base[object]["behaviours"];
                 for (auto it = behaviours.begin(); it != behaviours.end(); ++it) {
                     if ((*it)["type"] == "HomeScreen") {
                         behaviours.erase(it);
                         // Leaving the loop at once is required, since erasing from the array
                         // invalidates the iterator.
                         break;
                     }
                 }
                 // Looked up after the erase, because removing a behaviour shifts those behind it
                 // on the same object.
                 at = FindBehaviour(base, "AdsManager") + "/fields/usedAdsMediator";
             });
             return Base + ": " + at +
                    ": expected the HomeScreen that shows the adverts: name it here, or put one "
                    "on this object or below it (not set here: the default or the template's "
                    "value does not do)";
         }},
        {"a control binding without a button",
         [](const ContentCopy& copy) {
             const std::string screens = "templates/ui/Screens.template.json";
             std::string at;
             copy.Edit(screens, [&](Json& document) {
                 // This first pointer serves to find the object whose Button is removed. The error
                 // text needs the one looked up again after the erase.
                 at = FindBehaviour(document, "ControlBinding");
                 Json::json_pointer object(at.substr(0, at.rfind("/behaviours")));
                 Json& behaviours = document[object]["behaviours"];
                 for (auto it = behaviours.begin(); it != behaviours.end(); ++it) {
                     if ((*it)["type"] == "Button") {
                         behaviours.erase(it);
                         break;
                     }
                 }
                 at = FindBehaviour(document, "ControlBinding"); // may have moved up by one
             });
             return screens + ": " + at +
                    ": expected a Button on the same object: a ControlBinding is clicked through "
                    "its object's Button";
         }},
    };
}

TEST(DamagedContent, CheckContentNamesTheFileAndMemberOfEachFault) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the damage of one from showing up in the next.
        ContentCopy copy;
        const std::string expected = c.damage(copy);
        const engine::ContentErrors errors =
            engine::CheckContent(copy.root, game::AllContentTypes());
        // Exactly one error is allowed, so a case whose damage sets off a second check fails here
        // too. The assertion also guards the access to errors[0] below.
        ASSERT_EQ(errors.size(), 1u) << engine::FormatErrors(errors);
        EXPECT_EQ(errors[0].Text(), expected);
    }
}

// The game loads the same checks: content a check refuses never reaches the game's asserts.
TEST(DamagedContent, AHeadlessRunStopsWithExitTwoNamingTheMember) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    const std::vector<DamageCase> cases = DamageCases();
    // One refused when the level scene loads, one when the base scene does.
    for (const std::size_t which : {std::size_t{0}, std::size_t{4}}) {
        const DamageCase& c = cases[which];
        SCOPED_TRACE(c.what);
        ContentCopy copy;
        const std::string expected = c.damage(copy);
        HeadlessRunSettings run;
        run.session.contentFolder = copy.root;
        // Resolved against the shipped folder, while the content itself comes from the damaged
        // copy.
        run.session.adSettingsFile = AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
        run.progressBar = false;
        run.bot = BotSettings{};
        // A level count bounds the run should the content be accepted after all.
        run.levels = 3;
        std::ostringstream out;
        std::ostringstream err;
        const HeadlessRunOutcome outcome = RunHeadless(run, out, err);
        EXPECT_EQ(outcome.exitStatus, BadInputStatus);
        // Searched for rather than compared whole, as the error stream may carry other text around
        // the message.
        EXPECT_NE(err.str().find(expected), std::string::npos) << err.str();
        // This text would mean that the run had started and then stalled, instead of refusing the
        // content at load.
        EXPECT_EQ(err.str().find("made no progress"), std::string::npos) << err.str();
    }
}

} // namespace
} // namespace app
