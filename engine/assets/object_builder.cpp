// Building objects from parsed files: objects and behaviours first, fields second, hooks last.
#include "engine/assets/object_builder.h"

#include "engine/assets/content_check.h"
#include "engine/core/engine.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <set>
#include <typeindex>
#include <utility>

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

/// What the behaviours of one check pass share (ContentCheck::Shared).
using SharedResults = ContentCheck::SharedResults;

/// One fields object to read into one behaviour, with the ids its references may name. A
/// behaviour's first job is its own entry; a placement's overrides add later ones.
struct FieldJob {
    Behaviour* behaviour;
    const BehaviourRegistry::Entry* type;
    const Json* fields;
    std::string entry;   // pointer of the behaviour's entry, or of the override
    std::string pointer; // of the fields object
    const IdScope* scope;
    const std::string* file;
};

/// The check one behaviour gets: its refusals go to the member's file and pointer, where the last
/// of its jobs that sets that member wrote it.
class BehaviourCheck final : public ContentCheck {
public:
    BehaviourCheck(const Behaviour& behaviour, const std::vector<FieldJob>& jobs,
                   const BuildContext& context, SceneFacts& facts, SharedResults& shared)
        : behaviour(behaviour), jobs(jobs), context(context), facts(facts), shared(shared) {}

    void Refuse(std::string_view member, std::string_view message) override {
        Place place;
        if (!Locate(member, place)) return; // not built from content: nothing to point at
        context.errors->push_back({std::move(place.file), std::move(place.pointer),
                                   WithWhereSet(message, place.setHere)});
    }

    [[nodiscard]] int BuildCount() const override { return context.buildCount; }

    void Offer(std::string_view what, int count) override {
        facts.offers[std::string(what)] = count;
    }

    void Require(std::string_view member, int buildIndex, std::string_view what,
                 int index) override {
        if (context.buildCount > 0 && (buildIndex < 0 || buildIndex >= context.buildCount)) {
            return Refuse(member, fmt::format("expected the build index of a scene in build.json "
                                              "(0 to {}), found {}",
                                              context.buildCount - 1, buildIndex));
        }
        // Placed like a refusal, so that a failed match names the member that asked.
        Place place;
        if (!Locate(member, place)) return;
        facts.requirements.push_back({std::move(place.file), std::move(place.pointer), buildIndex,
                                      std::string(what), index, place.setHere});
    }

protected:
    std::shared_ptr<void>& SharedSlot(std::type_index type, const void* key) override {
        return shared[{type, key}];
    }

private:
    struct Place {
        std::string file;
        std::string pointer;
        bool setHere = true; // false: the member is not written in the file
    };

    /// Where `member` of the behaviour was written: the last of its jobs that sets the member's
    /// first step, else its own entry. False for a behaviour no job built.
    bool Locate(std::string_view member, Place& place) const {
        const FieldJob* own = nullptr;
        const FieldJob* setter = nullptr;
        const std::string_view first = member.substr(0, member.find('/'));
        for (const FieldJob& job : jobs) {
            if (job.behaviour != &behaviour) continue;
            if (!own) own = &job;
            if (!first.empty() && job.fields->is_object() &&
                job.fields->contains(std::string(first)))
                setter = &job;
        }
        if (!own) return false;
        if (member.empty()) {
            place = {*own->file, own->entry, true};
        } else if (setter) {
            place = {*setter->file, setter->pointer + "/" + std::string(member), true};
        } else {
            place = {*own->file, own->pointer + "/" + std::string(member), false};
        }
        return true;
    }

    const Behaviour& behaviour;
    const std::vector<FieldJob>& jobs;
    const BuildContext& context;
    SceneFacts& facts;
    SharedResults& shared;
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

    /// Every behaviour checks the built tree, in build order, once.
    void CheckAll(SceneFacts& facts) {
        std::set<const Behaviour*> checked;
        SharedResults shared;
        for (const FieldJob& job : jobs) {
            if (!checked.insert(job.behaviour).second) continue;
            BehaviourCheck check(*job.behaviour, jobs, context, facts, shared);
            job.behaviour->CheckBuilt(check);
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
            jobs.push_back({&b, bd.type, &bd.fields, bd.pointer,
                            AppendPointer(bd.pointer, "fields"), &scope, &file.file});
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
            jobs.push_back({target, TypeOf(target), &fields, at, at, &outer, &file.file});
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
};

} // namespace

std::string WithWhereSet(std::string_view message, bool setHere) {
    if (setHere) return std::string(message);
    return fmt::format("{} (not set here: the default or the template's value does not do)",
                       message);
}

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
        // The checks may rely on every field having been read.
        if (context.errors->size() == before) {
            SceneFacts facts;
            builder.CheckAll(facts);
            if (context.errors->size() == before && context.checkAcrossScenes)
                context.checkAcrossScenes(facts);
        }
        if (context.errors->size() != before || context.discardAfterBuilding) {
            for (auto it = roots.rbegin(); it != roots.rend(); ++it)
                context.engine->DiscardUnhooked(**it);
            roots.clear();
        }
    }
    return roots;
}

} // namespace engine
