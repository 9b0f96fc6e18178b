// What an authoring behaviour sees while its object converts: the world, the primary entity of
// each object, declared templates, and the activity of objects within the converted unit.
#pragma once

#include "engine/entities/world.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class Engine;
class EntityConversion;
class SceneObject;
struct TemplateRef;

/// One conversion unit: a scene object alone, a tree of a scene, or a declared template.
///
///     void Convert(engine::ConversionContext& context) override {
///         const Entity model = context.DeclareTemplate(modelTemplate);   // an entity template
///         context.AddComponent(Object(), ModelRef{model});               // on the primary entity
///     }
///
/// Placements: a scene converts in world space. A declared template converts in its root's
/// frame: the root at the origin, unturned, with its own scale, so positions are relative to it.
class ConversionContext {
public:
    ConversionContext(EntityConversion& conversion, World& world, SceneObject& root,
                      bool isTemplate);
    ConversionContext(const ConversionContext&) = delete; // entities and objects point into it
    ConversionContext& operator=(const ConversionContext&) = delete;

    // --- where ---
    [[nodiscard]] World& GetWorld() const noexcept { return world; }
    [[nodiscard]] Engine& GetEngine() const noexcept;
    /// The unit's root object.
    [[nodiscard]] SceneObject& Root() const noexcept { return root; }
    /// True while a declared template converts: every entity it makes carries TemplateTag and is
    /// listed in the LinkedGroup of the root's entity.
    [[nodiscard]] bool IsTemplate() const noexcept { return isTemplate; }

    // --- entities ---
    /// The primary entity of `object`, made on first ask (the template root's is made first).
    Entity PrimaryEntity(const SceneObject& object);
    /// The primary entity of `object`, or null when none was made yet.
    [[nodiscard]] Entity FindPrimaryEntity(const SceneObject& object) const;
    /// Adds `value` to `object`'s primary entity, replacing one it has.
    template <ComponentType T> T& AddComponent(const SceneObject& object, T value = T{}) {
        return world.Set<T>(PrimaryEntity(object), std::move(value));
    }
    /// Every entity this unit made, in the order made (the template root's first).
    [[nodiscard]] const std::vector<Entity>& Entities() const noexcept { return entities; }

    // --- templates ---
    /// The entity template (root of its linked group) made from the scene template `reference`,
    /// converted now unless this world holds it already. Null for an empty reference, and for a
    /// template that cannot be built or that declares itself (with an error-log line).
    Entity DeclareTemplate(const TemplateRef& reference);

    // --- objects ---
    /// Whether `object` is active within the unit: its own flag and its parents' up to Root().
    /// (A declared template is built under an inactive holder, so the hierarchy's activity says
    /// nothing there.)
    [[nodiscard]] bool IsActiveInUnit(const SceneObject& object) const;
    /// Calls fn for `from` and every object under it that is active in the unit, depth first,
    /// parents before children.
    void ForEachActiveObject(SceneObject& from, const std::function<void(SceneObject&)>& fn) const;

private:
    EntityConversion& conversion;
    World& world;
    SceneObject& root;
    bool isTemplate;
    std::unordered_map<const SceneObject*, Entity> primaries;
    std::vector<Entity> entities;
};

} // namespace engine
