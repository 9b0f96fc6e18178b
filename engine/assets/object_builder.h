#pragma once
// Turns a parsed scene or template file into live scene objects, on the main thread. The whole
// tree is built inside one hook batch: first every object and behaviour, then every field (so a
// reference can name any object of the file), and only then do the created-hooks run. When a
// field is wrong the tree is removed again before any hook ran, and nothing is left behind.

#include "engine/assets/asset_store.h"
#include "engine/assets/content_file.h"

#include <functional>
#include <vector>

namespace engine {

class Engine;
class Scene;
class SceneObject;

struct BuildContext {
    Engine* engine = nullptr;
    const AssetStore* assets = nullptr;
    std::function<bool(std::string_view)> templateExists;
    ContentErrors* errors = nullptr;
    /// Build, check, and remove again without hooks (the content check).
    bool discardAfterBuilding = false;
};

/// Builds the roots of `file` as roots of `scene`, or under `parent` when it is given. Returns
/// the built roots, or nothing when errors were added to the context.
std::vector<SceneObject*> BuildObjects(const ContentFile& file, Scene& scene, SceneObject* parent,
                                       const BuildContext& context);

} // namespace engine
