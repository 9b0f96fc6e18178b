#pragma once
// Turns a parsed scene or template file into live scene objects, on the main thread. The whole
// tree is built inside one hook batch: first every object and behaviour, then every field (so a
// reference can name any object of the file), and only then do the created-hooks run. When a
// field is wrong the tree is removed again before any hook ran, and nothing is left behind.
// Between the fields and the hooks each behaviour checks the built tree (Behaviour::CheckBuilt);
// what it refuses removes the tree too.

#include "engine/assets/asset_store.h"
#include "engine/assets/content_file.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Scene;
class SceneObject;

/// Item `index` of `what` that the scene of `buildIndex` must hold (ContentCheck::Require), and
/// where that was authored.
struct SceneRequirement {
    std::string file;
    std::string pointer;
    int buildIndex = 0;
    std::string what;
    int index = 0;
    bool setHere = true; ///< false: the member asking is not written in `file` (a default)
};

/// What one built tree holds for other scenes and asks of them.
struct SceneFacts {
    std::map<std::string, int, std::less<>> offers; ///< items by kind (ContentCheck::Offer)
    std::vector<SceneRequirement> requirements;
};

struct BuildContext {
    Engine* engine = nullptr;
    const AssetStore* assets = nullptr;
    std::function<bool(std::string_view)> templateExists;
    ContentErrors* errors = nullptr;
    /// Build, check, and remove again without hooks (the content check).
    bool discardAfterBuilding = false;
    /// Scenes in the build list, for ContentCheck::BuildCount and Require.
    int buildCount = 0;
    /// Called with what the tree offers and requires once every behaviour has checked it
    /// without errors, before any hook runs; the errors it adds remove the tree.
    std::function<void(const SceneFacts&)> checkAcrossScenes;
};

/// `message` as refused at a member: said to be not set there when the file does not write it.
[[nodiscard]] std::string WithWhereSet(std::string_view message, bool setHere);

/// Builds the roots of `file` as roots of `scene`, or under `parent` when it is given. Returns
/// the built roots, or nothing when errors were added to the context.
std::vector<SceneObject*> BuildObjects(const ContentFile& file, Scene& scene, SceneObject* parent,
                                       const BuildContext& context);

} // namespace engine
