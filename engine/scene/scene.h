#pragma once
// A scene: a named set of root objects. The base scene stays for the whole run, level scenes come
// and go, and the engine's persistent scene holds the objects that survive scene changes.

#include "engine/scene/scene_object.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene {
public:
    Scene(const Scene&) = delete; // objects point back at their scene
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    [[nodiscard]] const std::string& Name() const noexcept { return name; }
    /// Index in the content's build list; -1 for scenes made in code.
    [[nodiscard]] int BuildIndex() const noexcept { return buildIndex; }
    [[nodiscard]] bool IsPersistent() const noexcept { return persistent; }
    /// False once unloading began: its objects are going.
    [[nodiscard]] bool IsLoaded() const noexcept { return loaded; }

    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& Roots() const noexcept {
        return roots;
    }
    /// Root object by name, or a path "Root/Child"; nullptr when absent.
    [[nodiscard]] SceneObject* FindObject(std::string_view pathOfNames) const;
    /// Every behaviour of type T in the scene, depth-first (active ones unless asked).
    template <typename T>
    [[nodiscard]] std::vector<T*> FindBehaviours(bool includeInactive = false) const {
        std::vector<T*> found;
        for (const auto& r : roots) {
            auto part = r->FindBehavioursInChildren<T>(includeInactive);
            found.insert(found.end(), part.begin(), part.end());
        }
        return found;
    }

private:
    friend class Engine;
    friend class SceneObject;
    Scene(Engine& engine, std::string name, int buildIndex, bool persistent);

    Engine& engine;
    std::string name;
    int buildIndex;
    bool persistent;
    bool loaded = true;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

} // namespace engine
