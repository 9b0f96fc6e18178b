/*
 * Answers what the canvas groups above a widget add up to, by walking from the object through its
 * parents to the root: alphas multiply, while the two switches must be on in every enabled group.
 */
#include "engine/ui/canvas_group.h"

#include "engine/assets/field_visitor.h"
#include "engine/scene/scene_object.h"

namespace engine {

void CanvasGroup::Fields(FieldVisitor& visitor) {
    visitor.Field("alpha", alpha);
    visitor.Field("interactable", interactable);
    visitor.Field("blocksPointer", blocksPointer);
}

float GroupAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (const auto& b : o->Behaviours()) {
            if (const auto* group = dynamic_cast<const CanvasGroup*>(b.get());
                group && group->IsEnabled()) {
                // Each alpha is clamped to 0..1 before multiplying, so a group can't brighten its
                // subtree: two nested groups at 0.5 give 0.25.
                alpha *= Clamp01(group->alpha);
            }
        }
    }
    return alpha;
}

namespace {
template <typename Test> bool AllGroups(const SceneObject& object, Test test) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (const auto& b : o->Behaviours()) {
            // Disabled groups are passed over, and with no group at all the answer is true.
            if (const auto* group = dynamic_cast<const CanvasGroup*>(b.get());
                group && group->IsEnabled() && !test(*group)) {
                return false;
            }
        }
    }
    return true;
}
} // namespace

bool GroupsInteractable(const SceneObject& object) {
    return AllGroups(object, [](const CanvasGroup& g) { return g.interactable; });
}

bool GroupsBlockPointer(const SceneObject& object) {
    return AllGroups(object, [](const CanvasGroup& g) { return g.blocksPointer; });
}

} // namespace engine
