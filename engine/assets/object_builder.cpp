// Building objects from parsed files: objects and behaviours first, fields second, hooks last.
#include "engine/assets/object_builder.h"

#include "engine/core/engine.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <vector>

namespace engine {
namespace {

/// The local ids of one file instance (a scene, or one copy of a template). A placement's copy
/// adds its own ids under "<placement id>/".
class IdScope final : public ReferenceScope {
public:
    [[nodiscard]] SceneObject* FindObject(std::string_view id) const override {
        const auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second;
    }
    [[nodiscard]] Behaviour* FindBehaviour(std::string_view id) const override {
        const auto it = behaviours.find(id);
        return it == behaviours.end() ? nullptr : it->second;
    }
    void Adopt(const std::string& prefix, SceneObject& root, const IdScope& inner) {
        if (prefix.empty()) return;
        objects[prefix] = &root;
        for (const auto& [id, o] : inner.objects)
            objects[prefix + "/" + id] = o;
        for (const auto& [id, b] : inner.behaviours)
            behaviours[prefix + "/" + id] = b;
    }

    std::map<std::string, SceneObject*, std::less<>> objects;
    std::map<std::string, Behaviour*, std::less<>> behaviours;
};

/// One fields object to read into one behaviour, with the ids its references may name.
struct FieldJob {
    Behaviour* behaviour;
    const BehaviourRegistry::Entry* type;
    const Json* fields;
    std::string pointer; // of the fields object
    const IdScope* scope;
    const std::string* file;
};

class Builder {
public:
    explicit Builder(const BuildContext& context) : context(context), engine(*context.engine) {}

    SceneObject* BuildFile(const ContentFile& file, Scene& scene, SceneObject* parent,
                           IdScope& scope, std::vector<SceneObject*>* roots) {
        SceneObject* last = nullptr;
        for (const ObjectDescription& d : file.roots) {
            last = Build(d, file, scene, parent, scope);
            if (roots) roots->push_back(last);
        }
        return last;
    }

    void ReadAllFields() {
        for (const FieldJob& job : jobs) {
            FieldReadContext read;
            read.file = *job.file;
            read.errors = context.errors;
            read.references = job.scope;
            read.assets = context.assets;
            read.templateExists = context.templateExists;
            Behaviour* b = job.behaviour;
            ReadFields(
                *job.fields, job.pointer, read, [b](FieldVisitor& v) { b->Fields(v); },
                job.type->name);
        }
    }

    /// The checks of types that need something of the objects around them (BuiltCheck).
    void CheckBuilt() {
        std::map<const BehaviourRegistry::Entry*, std::vector<const BuiltBehaviour*>> byType;
        for (const BuiltBehaviour& b : built) {
            if (b.type->check) byType[b.type].push_back(&b);
        }
        for (const auto& entry : byType) {
            // Named, not bound: a lambda of clang 14 cannot take a structured binding.
            const std::vector<const BuiltBehaviour*>& list = entry.second;
            std::vector<Behaviour*> behaviours;
            for (const BuiltBehaviour* b : list)
                behaviours.push_back(b->behaviour);
            entry.first->check(behaviours, [&](std::size_t i, std::string expected) {
                if (i >= list.size()) return;
                context.errors->push_back(
                    {*list[i]->file, list[i]->pointer, fmt::format("expected {}", expected)});
            });
        }
    }

    IdScope& NewScope() { return *scopes.emplace_back(std::make_unique<IdScope>()); }

private:
    SceneObject* Build(const ObjectDescription& d, const ContentFile& file, Scene& scene,
                       SceneObject* parent, IdScope& scope) {
        SceneObject* object = nullptr;
        if (d.placed) {
            IdScope& inner = NewScope();
            object = BuildFile(*d.placed, scene, parent, inner, nullptr);
            scope.Adopt(d.id, *object, inner);
            Override(d, file, *object, inner, scope);
        } else {
            object = parent ? &engine.CreateObject(d.name.value_or("Object"), parent)
                            : &engine.CreateObjectIn(scene, d.name.value_or("Object"));
            if (!d.id.empty()) scope.objects[d.id] = object;
        }
        if (d.name) object->SetName(*d.name);
        if (d.tag) object->SetTag(*d.tag);
        if (d.layer) object->SetLayer(*d.layer);
        if (d.position) object->SetLocalPosition(*d.position);
        if (d.rotation) object->SetLocalEulerAngles(*d.rotation);
        if (d.scale) object->SetLocalScale(*d.scale);
        // Deactivate before behaviours arrive, so that none of them is queued for hooks.
        if (d.active) object->SetActive(*d.active);
        for (const BehaviourDescription& bd : d.behaviours) {
            Behaviour& b = object->AddBehaviour(bd.type->make());
            if (!bd.enabled) b.SetEnabled(false);
            if (!bd.id.empty()) scope.behaviours[bd.id] = &b;
            jobs.push_back(
                {&b, bd.type, &bd.fields, AppendPointer(bd.pointer, "fields"), &scope, &file.file});
            built.push_back({&b, bd.type, bd.pointer, &file.file});
        }
        for (const ObjectDescription& child : d.children)
            Build(child, file, scene, object, scope);
        return object;
    }

    /// Queues the placement's field overrides after the template's own fields, so they win.
    void Override(const ObjectDescription& d, const ContentFile& file, SceneObject& root,
                  const IdScope& inner, const IdScope& outer) {
        if (!d.overrides.is_object()) return;
        for (const auto& [key, fields] : d.overrides.items()) {
            Behaviour* target = inner.FindBehaviour(key);
            if (!target) {
                // A behaviour type name stands for that behaviour on the template's root object.
                for (const auto& b : root.Behaviours()) {
                    const BehaviourRegistry::Entry* type = TypeOf(b.get());
                    if (!target && type && type->name == key) target = b.get();
                }
            }
            const std::string at = AppendPointer(AppendPointer(d.pointer, "overrides"), key);
            if (!target) {
                context.errors->push_back(
                    {file.file, at,
                     fmt::format("template '{}' has no behaviour with id '{}' "
                                 "(nor one of that type on its root)",
                                 d.templateName, key)});
                continue;
            }
            jobs.push_back({target, TypeOf(target), &fields, at, &outer, &file.file});
        }
    }

    [[nodiscard]] const BehaviourRegistry::Entry* TypeOf(const Behaviour* behaviour) const {
        for (const FieldJob& job : jobs) {
            if (job.behaviour == behaviour) return job.type;
        }
        return nullptr;
    }

    const BuildContext& context;
    Engine& engine;
    std::vector<std::unique_ptr<IdScope>> scopes;
    std::vector<FieldJob> jobs;
    struct BuiltBehaviour {
        Behaviour* behaviour;
        const BehaviourRegistry::Entry* type;
        std::string pointer; // of the behaviour's description
        const std::string* file;
    };
    std::vector<BuiltBehaviour> built; // in file order, placed templates' own included
};

} // namespace

std::vector<SceneObject*> BuildObjects(const ContentFile& file, Scene& scene, SceneObject* parent,
                                       const BuildContext& context) {
    ENGINE_ASSERT(context.engine && context.errors,
                  "BuildObjects needs an engine and a list for errors");
    std::vector<SceneObject*> roots;
    const std::size_t before = context.errors->size();
    {
        Engine::HookBatch batch(*context.engine);
        Builder builder(context);
        builder.BuildFile(file, scene, parent, builder.NewScope(), &roots);
        builder.ReadAllFields();
        builder.CheckBuilt(); // after field errors too: each problem is listed once
        if (context.errors->size() != before || context.discardAfterBuilding) {
            for (auto it = roots.rbegin(); it != roots.rend(); ++it)
                context.engine->DiscardUnhooked(**it);
            roots.clear();
        }
    }
    return roots;
}

} // namespace engine
