// The conversion of marked scene objects into entities and entity templates: the engine module
// that listens to scene loads and runs the authoring behaviours (authoring_behaviour.h).
#pragma once

#include "engine/core/engine.h"
#include "engine/entities/entity.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class AuthoringBehaviour;
class Behaviour;
class BehaviourRegistry;
class ConversionContext;
class World;
struct TemplateRef;

/// Converts scenes into the engine's entity world (EntityWorldModule). Made on first use, it
/// registers itself with the content's scene loads, so every scene loaded from then on converts
/// as its load finishes; objects met later (copies made at run time) convert at their authoring
/// behaviour's start step. Install it at start-up with `engine.Module<EntityConversion>()`.
///
/// Walk: depth first over active objects. An object whose authoring behaviour converts children
/// converts with its whole tree (the walk does not descend further); an object with other
/// authoring behaviours converts alone and the walk goes on into its children. Objects without
/// authoring behaviours are not converted. In a scene, the colliders and rigid bodies that
/// became entity bodies are disabled afterwards, so the scene physics does not move the same box
/// a second time; their objects stay.
///
/// Templates: a declared template is built once per world content (a copy under an inactive
/// holder, so none of its hooks run and no scene physics sees it), converted as a tree, and
/// removed again. Its entities carry TemplateTag; its root's entity lists them all in a
/// LinkedGroup. It is reused while its root entity lives, and built anew after the world was
/// emptied (World::DestroyAll), which is how each level's conversion brings its templates back.
class EntityConversion final : public EngineModule {
public:
    explicit EntityConversion(Engine& engine);

    /// Converts every object of `scene` not converted yet (the scene-load listener calls it).
    void ConvertScene(Scene& scene);
    /// Converts the unit `object` belongs to, unless it is converted: the tree of its outermost
    /// parent (or itself) whose authoring behaviour converts children, else the object alone.
    void ConvertObject(SceneObject& object);
    /// The entity template made from `reference` (see the class comment). Null for an empty
    /// reference; null with an error-log line when it cannot be built.
    Entity ConvertTemplate(const TemplateRef& reference);

    [[nodiscard]] World& GetWorld() noexcept { return world; }
    [[nodiscard]] Engine& GetEngine() noexcept { return engine; }

private:
    /// Converts one unit; returns the root's primary entity (null when it made none).
    Entity ConvertUnit(SceneObject& root, bool tree, bool isTemplate);
    void WalkForScene(SceneObject& object);
    void ConvertPhysics(ConversionContext& context, SceneObject& object,
                        std::vector<Behaviour*>& converted);

    Engine& engine;
    World& world;
    std::map<std::string, Entity, std::less<>> templates; // converted templates by name
    std::vector<std::string> building;                    // templates being converted (cycles)
};

/// Makes "EntityTreeAuthoring" nameable in content files.
void RegisterEntityConversionTypes(BehaviourRegistry& behaviours);

} // namespace engine
