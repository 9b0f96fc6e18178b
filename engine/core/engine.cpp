// The frame loop and the lifecycle of scene objects and behaviours.
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Drives one run: Frame advances the clocks and calls modules, behaviours and routines phase by
// phase, while the other methods build scenes and trees, run their hooks and take them down.
// Creation hooks run when a behaviour is attached, when the outermost hook batch closes, or when
// its object becomes active. Destroy marks and queues; RunDestructionPass, late in the frame, runs
// the hooks and frees the memory. Until that pass compacts allBehaviours, removed behaviours leave
// a null there, so loops by index stay valid while hooks run.
Engine::Engine(const EngineConfig& config)
    : config(config), log(config.log), random(config.seed), application(*this, config.application) {
    ENGINE_ASSERT(config.fixedStepSeconds > 0.0f, "the fixed step must be positive, got {}",
                  config.fixedStepSeconds);
    time.fixedStep = config.fixedStepSeconds;
    persistentScene = &CreateScene("Persistent", -1);
    persistentScene->persistent = true;
    activeScene = &CreateScene("Untitled", -1);
}

Engine::~Engine() {
    // Scenes go while the modules still exist, since the hooks run here may use them.
    DestroyAllScenes();
    while (!modules.empty())
        modules.pop_back(); // newest first: later modules may use older ones
}

// ---------------------------------------------------------------- the frame

void Engine::Frame(float deltaSeconds) {
    ENGINE_ASSERT(phase == FramePhase::Idle, "Engine::Frame was called from inside a frame");
    // With the default limit of 0.25 s, a stall of 2 s counts as 0.25 s, so physics has about 12
    // steps of 0.02 s to catch up on, not 100. Negative time becomes zero.
    const float dt = std::clamp(deltaSeconds, 0.0f, config.maxFrameSeconds);
    ++time.frameCount;
    time.unscaledDeltaTime = dt;
    time.deltaTime = dt * time.timeScale;
    time.realTime += dt;
    time.gameTime += time.deltaTime;

    phase = FramePhase::Input;
    ForEachModule([&](EngineModule& m) { m.SampleInput(); });

    phase = FramePhase::Physics;
    // Fed with scaled time, so a time scale of 0 stops physics while realTime goes on. What is
    // left over carries to the next frame: at 60 frames a second and a step of 0.02, the first
    // frame has 0.0167 and takes no step, the second has 0.0333, takes one and keeps 0.0133.
    time.physicsAccumulator += time.deltaTime;
    // A small tolerance keeps a frame of exactly n steps from losing one to rounding.
    while (time.physicsAccumulator >= time.fixedStep - 1e-7) {
        time.physicsAccumulator -= time.fixedStep;
        time.physicsTime += time.fixedStep;
        time.inPhysicsStep = true;
        ForEachModule([&](EngineModule& m) { m.PhysicsStep(time.fixedStep); });
        ++physicsSteps;
        routines.ResumeAfterPhysicsStep(physicsSteps);
        time.inPhysicsStep = false;
    }
    // The tolerance can let the last step take slightly more than was there; the tiny debt is
    // dropped.
    if (time.physicsAccumulator < 0.0) time.physicsAccumulator = 0.0;

    phase = FramePhase::Start;
    // Runs before the frame steps, so a behaviour started here can get its first FrameStep in the
    // same frame.
    RunStartSteps();

    phase = FramePhase::Frame;
    ForEachStartedBehaviour([](Behaviour& b) { b.FrameStep(); });

    phase = FramePhase::Timed;
    routines.ResumeTimed();

    phase = FramePhase::Entities;
    ForEachModule([&](EngineModule& m) { m.EntityUpdate(time.deltaTime); });

    phase = FramePhase::AfterFrame;
    ForEachStartedBehaviour([](Behaviour& b) { b.AfterFrameStep(); });

    phase = FramePhase::Render;
    ForEachModule([&](EngineModule& m) { m.Render(); });

    phase = FramePhase::EndOfFrame;
    routines.ResumeAtEndOfFrame();

    phase = FramePhase::Destruction;
    RunDestructionPass();
    ForEachModule([&](EngineModule& m) { m.AfterDestruction(); });
    phase = FramePhase::Idle;
}

void Engine::RunFor(double seconds, float deltaSeconds) {
    // Rounds up to whole frames: 0.05 s in frames of 0.02 s is 3 frames. The small subtraction
    // stops rounding noise from adding a frame to an exact multiple. `deltaSeconds` must be above
    // zero.
    const auto frames = static_cast<std::int64_t>(std::ceil(seconds / deltaSeconds - 1e-6));
    for (std::int64_t i = 0; i < frames; ++i)
        Frame(deltaSeconds);
}

template <typename Call> void Engine::ForEachModule(Call call) {
    // By index: a module may make another on first use (Module<T>()), which grows the list.
    for (std::size_t i = 0; i < modules.size(); ++i)
        call(*modules[i].module);
}

void Engine::RunStartSteps() {
    // Behaviours added during this pass start next frame, as do those added later this frame.
    const std::size_t count = allBehaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = allBehaviours[i];
        // A disabled or inactive behaviour is passed over without being marked, so it is tried
        // again in later frames until it can start.
        if (!b || b->started || !b->createdRan || !b->enabled || b->beingDestroyed) continue;
        if (!b->object->ActiveInHierarchy()) continue;
        b->started = true;
        // Asked once and kept: a behaviour that answers false here is skipped by
        // ForEachStartedBehaviour from then on, even if its answer would change.
        b->frameSteps = b->TakesFrameSteps();
        b->StartStep();
    }
}

template <typename Step> void Engine::ForEachStartedBehaviour(Step step) {
    // Index and fixed count, because a step may add behaviours and so move the vector's storage.
    // Those added are not started yet and have nothing to run.
    const std::size_t count = allBehaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = allBehaviours[i];
        if (!b || !b->started || !b->frameSteps || !b->enabled || b->beingDestroyed) continue;
        if (!b->object->ActiveInHierarchy()) continue;
        step(*b);
    }
}

// ---------------------------------------------------------------- scenes

Scene& Engine::CreateScene(std::string name, int buildIndex, bool makeActive) {
    // Scenes are held by pointer, so the reference returned and activeScene stay good when the
    // vector grows.
    scenes.push_back(std::unique_ptr<Scene>(new Scene(*this, std::move(name), buildIndex, false)));
    Scene& scene = *scenes.back();
    if (makeActive) SetActiveScene(scene);
    return scene;
}

void Engine::SetActiveScene(Scene& scene) {
    ENGINE_ASSERT(scene.loaded, "scene '{}' is being unloaded and cannot become active",
                  scene.name);
    activeScene = &scene;
}

void Engine::KeepAcrossScenes(SceneObject& object) {
    SceneObject& root = object.Root();
    Scene& from = *root.scene;
    if (&from == persistentScene) return;
    auto it = std::find_if(from.roots.begin(), from.roots.end(),
                           [&](const auto& r) { return r.get() == &root; });
    ENGINE_ASSERT(it != from.roots.end(), "internal: {} missing from its scene", root.Describe());
    // Ownership moves first and the emptied slot is erased after. The iterator survives the push
    // because the early return above guarantees that the two lists differ.
    persistentScene->roots.push_back(std::move(*it));
    from.roots.erase(it);
    root.SetSceneRecursive(*persistentScene);
}

void Engine::UnloadScene(Scene& scene) {
    ENGINE_ASSERT(&scene != persistentScene, "the persistent scene cannot be unloaded");
    if (!scene.loaded) return;
    // Cleared before anything else, so that a second call does nothing and SetActiveScene refuses
    // the scene from here on. The scene itself stays until the destruction pass.
    scene.loaded = false;
    for (auto& root : scene.roots)
        Destroy(*root);
    unloadingScenes.push_back(&scene);
}

Scene* Engine::FindSceneByBuildIndex(int buildIndex) const noexcept {
    for (const auto& s : scenes) {
        // Scenes made without a build index share -1, so a negative index must not match.
        if (s->buildIndex == buildIndex && s->loaded && buildIndex >= 0) return s.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    if (!parent) return CreateObjectIn(*activeScene, std::move(name));
    // The child goes into its parent's scene, even when another scene is active.
    auto owned =
        std::unique_ptr<SceneObject>(new SceneObject(*this, *parent->scene, std::move(name)));
    SceneObject& object = *owned;
    object.parent = parent;
    refs.Register(object);
    parent->children.push_back(std::move(owned));
    return object;
}

SceneObject& Engine::CreateObjectIn(Scene& scene, std::string name) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, scene, std::move(name)));
    SceneObject& object = *owned;
    refs.Register(object);
    scene.roots.push_back(std::move(owned));
    return object;
}

void Engine::Destroy(SceneObject& object, double delaySeconds) {
    if (object.beingDestroyed) return;
    if (delaySeconds > 0.0) {
        // The object is not marked until the delay is over, so it keeps stepping. The Ref lets the
        // call do nothing if the object has gone by then.
        routines.CallAfter(this, delaySeconds, [this, target = Ref<SceneObject>(object)] {
            if (target) Destroy(*target);
        });
        return;
    }
    // Mark the whole tree so that nothing steps in it any more this frame.
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->beingDestroyed = true;
        for (auto& b : o->behaviours)
            b->beingDestroyed = true;
        for (auto& c : o->children)
            stack.push_back(c.get());
    }
    // Only the top of the tree is queued; DestroyNow takes the rest with it.
    pendingDestroy.emplace_back(object);
}

void Engine::Destroy(Behaviour& behaviour) {
    if (behaviour.beingDestroyed) return;
    behaviour.beingDestroyed = true;
    pendingBehaviourDestroy.emplace_back(behaviour);
}

void Engine::DiscardUnhooked(SceneObject& object) {
    // The whole tree is checked before any of it is removed. Handles it left in pendingCreation no
    // longer resolve, and CloseHookBatch skips them.
    std::vector<const SceneObject*> stack{&object};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& b : o->behaviours) {
            ENGINE_ASSERT(!b->createdRan, "{} cannot be discarded: its hooks ran; use Destroy",
                          b->Describe());
        }
        for (const auto& c : o->children)
            stack.push_back(c.get());
    }
    DestroyNow(object, false);
}

void Engine::Attached(Behaviour& behaviour) {
    // Remembers the slot, so that DestroyBehaviourNow can clear it without a search.
    behaviour.listIndex = allBehaviours.size();
    allBehaviours.push_back(&behaviour);
    if (!behaviour.object->ActiveInHierarchy()) return; // WhenCreated waits for activation
    if (hookBatchDepth > 0) {
        pendingCreation.push_back(behaviour.Handle());
    } else {
        RunCreationHooks(behaviour);
    }
}

void Engine::RunCreationHooks(Behaviour& behaviour) {
    if (!behaviour.createdRan) {
        // Set before the call, so that a WhenCreated that causes another activation cannot run
        // twice.
        behaviour.createdRan = true;
        behaviour.WhenCreated();
    }
    // Read after WhenCreated, which may itself have disabled, destroyed or deactivated the
    // behaviour.
    if (behaviour.enabled && !behaviour.beingDestroyed && behaviour.object->ActiveInHierarchy()) {
        behaviour.WhenEnabled();
    }
}

void Engine::CloseHookBatch() {
    ENGINE_ASSERT(hookBatchDepth > 0, "internal: hook batch closed twice");
    if (--hookBatchDepth > 0) return;
    std::vector<RefHandle> pending;
    // Takes the list away first, because a hook may open a batch of its own and add to
    // pendingCreation during the loop.
    pending.swap(pendingCreation);
    for (const RefHandle& h : pending) {
        auto* b = static_cast<Behaviour*>(refs.Resolve(h));
        // A behaviour can be queued twice, by Attached and again by ActivationChanged, so
        // createdRan is checked here. One that is inactive now is left for ActivationChanged to
        // pick up later.
        if (b && !b->createdRan && b->object->ActiveInHierarchy()) RunCreationHooks(*b);
    }
}

void Engine::ActivationChanged(SceneObject& object, bool nowActive) {
    // Collect first: hooks may change the tree while they run.
    std::vector<Ref<Behaviour>> affected;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o != &object && !o->activeSelf) continue; // that subtree does not change
        for (auto& b : o->behaviours)
            affected.emplace_back(*b);
        // Pushed in reverse so that they pop in list order: an object comes before its children,
        // and a child's subtree before the next sibling.
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it)
            stack.push_back(it->get());
    }
    for (const Ref<Behaviour>& ref : affected) {
        Behaviour* b = ref.Get();
        if (!b || b->beingDestroyed) continue;
        if (nowActive) {
            // An earlier hook in this loop may have switched the object back, so the state is read
            // anew; the same holds for the opposite branch.
            if (!b->object->ActiveInHierarchy()) continue;
            if (!b->createdRan && hookBatchDepth > 0) {
                pendingCreation.push_back(b->Handle());
            } else if (!b->createdRan) {
                RunCreationHooks(*b);
            } else if (b->enabled) {
                b->WhenEnabled();
            }
        } else {
            if (b->object->ActiveInHierarchy()) continue;
            // Deactivation stops the routines even of a disabled behaviour. EnabledChanged has no
            // such call, so disabling a behaviour alone does not stop its routines there.
            routines.StopAll(b);
            if (b->createdRan && b->enabled) b->WhenDisabled();
        }
    }
}

void Engine::EnabledChanged(Behaviour& behaviour) {
    // Nothing is lost by returning: RunCreationHooks and ActivationChanged read `enabled` when the
    // behaviour is created or its object becomes active.
    if (!behaviour.createdRan || behaviour.beingDestroyed || !behaviour.object->ActiveInHierarchy())
        return;
    if (behaviour.enabled) {
        behaviour.WhenEnabled();
    } else {
        behaviour.WhenDisabled();
    }
}

// ---------------------------------------------------------------- destruction

void Engine::DestroyBehaviourNow(Behaviour& b, bool runHooks) {
    // DestroyNow passes false because it has already run the hooks for its whole tree. The memory
    // is freed by the caller, which removes the owning pointer.
    if (runHooks && b.createdRan) {
        if (b.enabled && b.object->ActiveInHierarchy()) b.WhenDisabled();
        b.WhenDestroyed();
    }
    routines.StopAll(&b);
    routines.CancelCalls(&b);
    refs.Release(b);
    // Cleared rather than erased: erasing would shift later entries under a running loop and make
    // their listIndex wrong.
    allBehaviours[b.listIndex] = nullptr;
}

void Engine::DestroyNow(SceneObject& object, bool runHooks) {
    std::vector<SceneObject*> tree; // pre-order: parents before children
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it)
            stack.push_back(it->get());
    }
    if (runHooks) {
        // Hooks run in two rounds, so every WhenDisabled due in the tree comes before the first
        // WhenDestroyed, and no object of the tree is freed until both are over.
        for (SceneObject* o : tree) {
            const bool wasActive = o->ActiveInHierarchy();
            for (auto& b : o->behaviours) {
                if (b->createdRan && b->enabled && wasActive) b->WhenDisabled();
            }
        }
        for (SceneObject* o : tree) {
            // By index with the size read each turn, since WhenDestroyed may add a behaviour to
            // the same object.
            for (std::size_t i = 0; i < o->behaviours.size(); ++i) {
                if (o->behaviours[i]->createdRan) o->behaviours[i]->WhenDestroyed();
            }
        }
    }
    for (SceneObject* o : tree) {
        for (auto& b : o->behaviours)
            DestroyBehaviourNow(*b, false);
        refs.Release(*o);
    }
    auto& list = object.parent ? object.parent->children : object.scene->roots;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    ENGINE_ASSERT(it != list.end(), "internal: {} missing from its parent's list",
                  object.Describe());
    // The tree is taken out of the list before it dies at the end of this method, so its
    // destructors run when the list is already in order.
    std::unique_ptr<SceneObject> dying = std::move(*it);
    list.erase(it);
}

void Engine::RunDestructionPass() {
    // Destroyed hooks may destroy further objects; keep going until nothing is left.
    while (!pendingDestroy.empty() || !pendingBehaviourDestroy.empty()) {
        std::vector<Ref<Behaviour>> behavioursToGo;
        // Swapped out, as hooks may queue more while this batch is worked through; the outer loop
        // then takes those in another round.
        behavioursToGo.swap(pendingBehaviourDestroy);
        for (const Ref<Behaviour>& ref : behavioursToGo) {
            Behaviour* b = ref.Get();
            if (!b || b->object->beingDestroyed) continue; // goes with its object
            SceneObject& owner = *b->object;
            DestroyBehaviourNow(*b, true);
            auto& list = owner.behaviours;
            list.erase(std::find_if(list.begin(), list.end(),
                                    [&](const auto& p) { return p.get() == b; }));
        }
        std::vector<Ref<SceneObject>> objectsToGo;
        objectsToGo.swap(pendingDestroy);
        for (const Ref<SceneObject>& ref : objectsToGo) {
            if (SceneObject* o = ref.Get()) DestroyNow(*o, true);
        }
    }
    for (auto it = unloadingScenes.begin(); it != unloadingScenes.end();) {
        Scene* scene = *it;
        if (!scene->roots.empty()) { // objects made in it while it unloaded
            for (auto& root : scene->roots)
                Destroy(*root);
            RunDestructionPass();
            continue;
        }
        it = unloadingScenes.erase(it);
        // The active scene is never left null: the first other loaded scene in creation order
        // takes over, or the persistent one if there is none.
        if (activeScene == scene) {
            activeScene = nullptr;
            for (auto& s : scenes) {
                if (s.get() != scene && s->loaded && !s->persistent) {
                    activeScene = s.get();
                    break;
                }
            }
            if (!activeScene) activeScene = persistentScene;
        }
        std::erase_if(scenes, [&](const auto& s) { return s.get() == scene; });
    }
    std::erase(allBehaviours, nullptr);
    // Closing the gaps moved the entries, so each slot number is written again for
    // DestroyBehaviourNow to use.
    for (std::size_t i = 0; i < allBehaviours.size(); ++i)
        allBehaviours[i]->listIndex = i;
}

void Engine::DestroyAllScenes() {
    for (auto& scene : scenes) {
        // Takes the front root anew each time, because DestroyNow erases it from this list and
        // hooks may add further roots.
        while (!scene->roots.empty())
            DestroyNow(*scene->roots.front(), true);
    }
    pendingDestroy.clear();
    pendingBehaviourDestroy.clear();
    unloadingScenes.clear();
    scenes.clear();
    activeScene = persistentScene = nullptr;
}

} // namespace engine
