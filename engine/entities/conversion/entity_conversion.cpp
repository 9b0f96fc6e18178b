// Scene conversion: the walk over a scene, conversion units, declared templates and the physics
// rule (box collider + dynamic rigid body → dynamic entity body, other boxes → static ones).
#include "engine/entities/conversion/entity_conversion.h"

#include "engine/assets/behaviour_registry.h"
#include "engine/assets/content.h"
#include "engine/entities/conversion/authoring_behaviour.h"
#include "engine/entities/conversion/body_components.h"
#include "engine/entities/conversion/conversion_context.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>

namespace engine {
namespace {

/// The authoring behaviour of `object` that makes it a tree root, or null.
AuthoringBehaviour* TreeAuthoringOf(const SceneObject& object) {
    for (const auto& behaviour : object.Behaviours()) {
        auto* authoring = dynamic_cast<AuthoringBehaviour*>(behaviour.get());
        // The first matching behaviour in the object's own order is returned. Its enabled state is
        // not looked at.
        if (authoring != nullptr && authoring->ConvertsChildren()) return authoring;
    }
    return nullptr;
}

// Behaviours that are already converted count too; ConvertUnit skips those one by one, so a
// repeated call does no harm to them.
bool HasAuthoring(const SceneObject& object) {
    return std::any_of(object.Behaviours().begin(), object.Behaviours().end(), [](const auto& b) {
        return dynamic_cast<const AuthoringBehaviour*>(b.get()) != nullptr;
    });
}

template <typename Fn> void ForEachAuthoring(const SceneObject& object, Fn&& fn) {
    // By index: an authoring behaviour may add behaviours while it runs.
    for (std::size_t i = 0; i < object.Behaviours().size(); ++i) {
        // The pointer is fetched anew each round because adding a behaviour can move the list's
        // storage. Behaviours appended by `fn` are visited in this same pass, since the size is
        // read again as well.
        if (auto* authoring = dynamic_cast<AuthoringBehaviour*>(object.Behaviours()[i].get())) {
            fn(*authoring);
        }
    }
}

/// The enabled rigid body on `object`, or null.
RigidBody* BodyOn(const SceneObject& object) {
    for (const auto& behaviour : object.Behaviours()) {
        auto* body = dynamic_cast<RigidBody*>(behaviour.get());
        if (body != nullptr && body->IsEnabled()) return body;
    }
    return nullptr;
}

Mat4 ScaleMatrix(const Vec3& scale) {
    Mat4 matrix(1.0f);
    matrix[0][0] = scale.x;
    matrix[1][1] = scale.y;
    matrix[2][2] = scale.z;
    return matrix;
}

} // namespace

EntityConversion::EntityConversion(Engine& engine)
    : engine(engine), world(engine.Module<EntityWorldModule>().GetWorld()) {
    // The listener captures `this`, so the module must still exist whenever Content reports a
    // loaded scene.
    engine.Module<Content>().AddSceneLoadedListener([this](Scene& scene) { ConvertScene(scene); });
}

// --- scenes ----------------------------------------------------------------------------------

void EntityConversion::ConvertScene(Scene& scene) {
    // Taken first: converting declared templates adds (and removes) holder roots.
    std::vector<SceneObject*> roots;
    roots.reserve(scene.Roots().size());
    for (const auto& root : scene.Roots())
        roots.push_back(root.get());
    for (SceneObject* root : roots)
        WalkForScene(*root);
}

void EntityConversion::WalkForScene(SceneObject& object) {
    // Returning here also skips everything below the object, so active children of an inactive
    // parent are not converted.
    if (!object.ActiveSelf() || object.IsBeingDestroyed()) return;
    if (AuthoringBehaviour* tree = TreeAuthoringOf(object)) {
        // A tree that is already converted still ends the walk: its descendants belong to that
        // unit and must not be converted singly.
        if (!tree->IsConverted()) ConvertUnit(object, true, false);
        return;
    }
    if (HasAuthoring(object)) ConvertUnit(object, false, false);
    // The child count is read on each round, because converting the object above may have changed
    // its children.
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        WalkForScene(object.Child(i));
}

void EntityConversion::ConvertObject(SceneObject& object) {
    SceneObject* treeRoot = nullptr;
    // The climb does not stop at the first match, so the outermost tree wins: with A and B both
    // converting children and the path A/B/C, starting at C finds B, then A, and A's whole tree
    // converts.
    for (SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (TreeAuthoringOf(*o) != nullptr) treeRoot = o;
    }
    if (treeRoot != nullptr) {
        if (!TreeAuthoringOf(*treeRoot)->IsConverted()) ConvertUnit(*treeRoot, true, false);
        return;
    }
    ConvertUnit(object, false, false);
}

// --- units -----------------------------------------------------------------------------------

Entity EntityConversion::ConvertUnit(SceneObject& root, bool tree, bool isTemplate) {
    ConversionContext context(*this, world, root, isTemplate);
    const auto eachObject = [&](const std::function<void(SceneObject&)>& fn) {
        if (tree) {
            context.ForEachActiveObject(root, fn);
        } else {
            fn(root);
        }
    };

    // Prepare first (objects may be added), then bodies, then the behaviours' own data, so that
    // an authoring behaviour finds the body entities of its tree already made.
    eachObject([&](SceneObject& object) {
        ForEachAuthoring(object, [&](AuthoringBehaviour& authoring) {
            // The flag is tested in this pass and again before Convert, so a unit that is entered
            // twice neither prepares nor converts a finished behaviour again.
            if (!authoring.converted) authoring.PrepareConversion(context);
        });
    });
    // A template's root needs an entity even if no behaviour or collider asks for one, because the
    // LinkedGroup below is stored on it.
    if (isTemplate) (void)context.PrimaryEntity(root);
    std::vector<Behaviour*> convertedPhysics;
    // Physics converts only with a tree. An object converted alone keeps its colliders and rigid
    // body in the scene physics.
    if (tree)
        eachObject([&](SceneObject& object) { ConvertPhysics(context, object, convertedPhysics); });
    eachObject([&](SceneObject& object) {
        ForEachAuthoring(object, [&](AuthoringBehaviour& authoring) {
            if (authoring.converted) return;
            authoring.converted = true; // before Convert: a declared template may lead back here
            authoring.Convert(context);
        });
    });

    if (isTemplate) {
        LinkedGroup group;
        // Read after the physics and Convert passes, so that the entities they made are in the
        // group.
        group.Items = context.Entities();
        world.Set<LinkedGroup>(context.FindPrimaryEntity(root), std::move(group));
    } else {
        // Disabling waits until the whole unit is done. BodyOn sees only enabled bodies, so
        // switching off a parent's dynamic body earlier would let a child's box pass the compound
        // check in ConvertPhysics and become a static box. Templates skip this because their scene
        // copy is discarded.
        for (Behaviour* behaviour : convertedPhysics)
            behaviour->SetEnabled(false);
    }
    return context.FindPrimaryEntity(root);
}

void EntityConversion::ConvertPhysics(ConversionContext& context, SceneObject& object,
                                      std::vector<Behaviour*>& converted) {
    const BoxCollider* box = nullptr;
    bool otherShape = false;
    for (const auto& behaviour : object.Behaviours()) {
        const auto* collider = dynamic_cast<const Collider*>(behaviour.get());
        if (collider == nullptr || !collider->IsEnabled() || collider->isTrigger) continue;
        const auto* asBox = dynamic_cast<const BoxCollider*>(collider);
        if (asBox != nullptr && box == nullptr) {
            box = asBox;
            // Added before it is certain that the box converts; the compound check below takes it
            // off again.
            converted.push_back(behaviour.get());
        } else if (asBox == nullptr) {
            otherShape = true;
        }
    }
    if (otherShape) {
        // The other shape is not added to `converted`, so it stays enabled in the scene. A box on
        // the same object still converts.
        engine.GetLog().Error("entity conversion: {}: only box colliders become entity bodies; its "
                              "sphere or capsule collider is left out",
                              object.Path());
    }
    if (box == nullptr) return;

    RigidBody* body = BodyOn(object);
    if (body == nullptr) {
        // A box under another object's dynamic body would be part of a compound body, which the
        // entity physics does not have.
        for (const SceneObject* parent = object.Parent(); parent != nullptr;
             parent = parent->Parent()) {
            // A kinematic body above does not rule the box out, and the search goes on past it to
            // the next parent.
            if (const RigidBody* above = BodyOn(*parent); above != nullptr && !above->isKinematic) {
                engine.GetLog().Error(
                    "entity conversion: {}: its box collider moves with the body of "
                    "{} and is left out; give each box its own RigidBody",
                    object.Path(), parent->Path());
                // The box is still the last entry, since the object's rigid body is added only at
                // the end. Removing it keeps the collider enabled in the scene.
                converted.pop_back();
                return;
            }
            // For an object below the unit's root, the search ends once the root itself has been
            // checked.
            if (parent == &context.Root()) break;
        }
    }

    World& target = context.GetWorld();
    const Entity entity = context.PrimaryEntity(object);
    target.Set<BodyPosition>(entity, {object.Position()});
    target.Set<BodyRotation>(entity, {object.Rotation()});
    // Scale is kept apart from the box, whose centre and size are stored unscaled: a box of size 1
    // under scale (2, 1, 1) keeps size 1 and gets a matrix with diagonal 2, 1, 1, 1.
    target.Set<BodyScaleMatrix>(entity, {ScaleMatrix(object.LossyScale())});
    target.Set<BodyBox>(entity, {box->center, box->size});
    // Mass and velocity mark a dynamic body. A box with no body or a kinematic one gets neither,
    // and a kinematic RigidBody stays enabled because it is not added to `converted`.
    if (body != nullptr && !body->isKinematic) {
        target.Set<BodyMass>(entity, {body->mass});
        target.Set<BodyVelocity>(entity, {});
        converted.push_back(body);
    }
}

// --- templates -------------------------------------------------------------------------------

Entity EntityConversion::ConvertTemplate(const TemplateRef& reference) {
    if (reference.IsEmpty()) return NullEntity;
    if (const auto it = templates.find(reference.name);
        it != templates.end() && world.IsAlive(it->second)) {
        return it->second;
    }
    // The cache cannot catch cycles, because a name enters it only after its conversion returns.
    // If A declares B and B declares A, `building` holds A and B when A is asked for again, and
    // that inner reference becomes null.
    if (std::find(building.begin(), building.end(), reference.name) != building.end()) {
        engine.GetLog().Error("entity conversion: template '{}' declares itself while it converts; "
                              "its reference is left null",
                              reference.name);
        return NullEntity;
    }
    Content* content = engine.FindModule<Content>();
    if (content == nullptr || !content->HasTemplate(reference.name)) {
        engine.GetLog().Error("entity conversion: no template named '{}'; its entity template is "
                              "left null",
                              reference.name);
        return NullEntity;
    }

    // Built under an inactive holder: no hook of the copy runs, no scene physics sees it.
    SceneObject& holder = engine.CreateObject("entity conversion of " + reference.name);
    // Must come before CreateCopy, so that the copy is never under an active parent.
    holder.SetActive(false);
    SceneObject* root = content->CreateCopy(reference, &holder);
    Entity entity;
    if (root == nullptr) {
        engine.GetLog().Error(
            "entity conversion: template '{}' could not be built (see the content "
            "errors); its entity template is left null",
            reference.name);
    } else {
        // Drops the placement stored with the template's root, so it does not end up in the
        // entity's body components. The scale is kept.
        root->SetLocalPosition(Vec3(0.0f));
        root->SetLocalRotation(IdentityRotation);
        building.push_back(reference.name);
        // Converted as a tree even if the root has no authoring behaviour that converts children.
        entity = ConvertUnit(*root, true, true);
        building.pop_back();
        templates[reference.name] = entity;
    }
    // Reached on failure too, so the holder never stays behind. The entities live in the world and
    // remain after the scene copy is gone.
    engine.DiscardUnhooked(holder);
    return entity;
}

void RegisterEntityConversionTypes(BehaviourRegistry& behaviours) {
    behaviours.Register<EntityTreeAuthoring>("EntityTreeAuthoring");
}

} // namespace engine
