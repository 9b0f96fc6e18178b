// Scenes: the roots they own.
#include "engine/scene/scene.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex, bool persistent)
    : engine(engine), name(std::move(name)), buildIndex(buildIndex), persistent(persistent) {}

Scene::~Scene() = default;

SceneObject* Scene::FindObject(std::string_view pathOfNames) const {
    // For "Root/Child/Leaf", `first` is "Root" and FindChild gets "Child/Leaf"; without a slash
    // the whole string is the root's name.
    const auto slash = pathOfNames.find('/');
    const std::string_view first = pathOfNames.substr(0, slash);
    for (const auto& r : roots) {
        // The first root with a matching name settles the search, even when FindChild finds
        // nothing below it.
        if (r->Name() == first) {
            return slash == std::string_view::npos ? r.get()
                                                   : r->FindChild(pathOfNames.substr(slash + 1));
        }
    }
    return nullptr;
}

} // namespace engine
