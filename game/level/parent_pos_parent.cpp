// Copies poses between two hierarchies by object name (an authoring aid).
#include "game/level/parent_pos_parent.h"

#include "engine/assets/field_visitor.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

#include <vector>

namespace game {

namespace {

/// `root` and everything under it, depth first, root first; inactive objects included, since a
/// layout being authored often has hidden parts that must line up too.
void CollectTree(engine::SceneObject& root, std::vector<engine::SceneObject*>& out) {
    out.push_back(&root);
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        CollectTree(root.Child(i), out);
}

} // namespace

void ParentPosParent::SetPositions() {
    std::vector<engine::SceneObject*> sources;
    std::vector<engine::SceneObject*> targets;
    if (parentFrom.IsAlive()) CollectTree(*parentFrom, sources);
    if (parentTo.IsAlive()) CollectTree(*parentTo, targets);

    GetLog().Info("{}", sources.size());

    for (engine::SceneObject* source : sources) {
        for (engine::SceneObject* target : targets) {
            if (target->Name() != source->Name()) continue;
            target->SetPosition(source->Position());
            target->SetRotation(source->Rotation());
            target->SetLocalScale(source->LocalScale());
            break;
        }
    }
}

void ParentPosParent::Fields(engine::FieldVisitor& v) {
    v.Field("parentFrom", parentFrom);
    v.Field("parentTo", parentTo);
}

} // namespace game
