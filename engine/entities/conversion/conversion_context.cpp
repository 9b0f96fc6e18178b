// The conversion context: primary entities, template entities and activity within a unit.
#include "engine/entities/conversion/conversion_context.h"

#include "engine/entities/conversion/entity_conversion.h"
#include "engine/scene/scene_object.h"

namespace engine {

ConversionContext::ConversionContext(EntityConversion& conversion, World& world, SceneObject& root,
                                     bool isTemplate)
    : conversion(conversion), world(world), root(root), isTemplate(isTemplate) {}

Engine& ConversionContext::GetEngine() const noexcept {
    return conversion.GetEngine();
}

Entity ConversionContext::PrimaryEntity(const SceneObject& object) {
    if (const auto it = primaries.find(&object); it != primaries.end()) return it->second;
    const Entity entity = world.Create();
    if (isTemplate) world.Add<TemplateTag>(entity);
    primaries.emplace(&object, entity);
    entities.push_back(entity);
    return entity;
}

Entity ConversionContext::FindPrimaryEntity(const SceneObject& object) const {
    const auto it = primaries.find(&object);
    return it == primaries.end() ? NullEntity : it->second;
}

Entity ConversionContext::DeclareTemplate(const TemplateRef& reference) {
    return conversion.ConvertTemplate(reference);
}

bool ConversionContext::IsActiveInUnit(const SceneObject& object) const {
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (!o->ActiveSelf()) return false;
        if (o == &root) return true;
    }
    return false; // not under the unit's root
}

void ConversionContext::ForEachActiveObject(SceneObject& from,
                                            const std::function<void(SceneObject&)>& fn) const {
    if (!IsActiveInUnit(from)) return;
    // Explicit stack, children pushed in reverse so they come out in order; the children of an
    // object are read after fn ran on it, so objects fn adds are visited too.
    std::vector<SceneObject*> stack{&from};
    while (!stack.empty()) {
        SceneObject& object = *stack.back();
        stack.pop_back();
        fn(object);
        for (std::size_t i = object.ChildCount(); i-- > 0;) {
            SceneObject& child = object.Child(i);
            if (child.ActiveSelf() && !child.IsBeingDestroyed()) stack.push_back(&child);
        }
    }
}

} // namespace engine
