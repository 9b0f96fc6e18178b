#pragma once
// The Engine owns all engine state of one run: clocks, scenes and their objects, routines, logs
// and the subsystem modules (physics, entities, input, ...). Nothing is global, so a test can
// build as many engines as it likes. Frame(dt) runs one frame in this order:
//   1 input  2 physics steps (+ contacts, + NextPhysicsStep routines)  3 start steps
//   4 frame steps  5 timed routines and delayed calls  6 entity world  7 after-frame steps
//   8 render  9 end-of-frame routines  10 destruction of what was destroyed this frame.

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/scene/scene.h"
#include "engine/time/routine_scheduler.h"
#include "engine/time/time.h"

#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

/// A subsystem owned by the Engine, called at its phases of the frame.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    /// Phase 1: read input devices for this frame.
    virtual void SampleInput() {}
    /// Phase 2, once per fixed step (time reads the fixed step).
    virtual void PhysicsStep(float /*stepSeconds*/) {}
    /// Phase 6: the entity world's systems.
    virtual void EntityUpdate(float /*deltaSeconds*/) {}
    /// Phase 8 (windowed runs only draw here).
    virtual void Render() {}
    /// Phase 10, after destroyed objects are gone.
    virtual void AfterDestruction() {}
};

enum class FramePhase : std::uint8_t {
    Idle,
    Input,
    Physics,
    Start,
    Frame,
    Timed,
    Entities,
    AfterFrame,
    Render,
    EndOfFrame,
    Destruction
};

struct EngineConfig {
    float fixedStepSeconds = 0.02f; ///< physics step
    float maxFrameSeconds = 0.25f;  ///< longer frames are clamped (a stalled window)
    std::uint64_t seed = 1;         ///< seeds the general random source
    LogOptions log;
    ApplicationSettings application;
};

class Engine {
public:
    explicit Engine(const EngineConfig& config = {});
    ~Engine();
    Engine(const Engine&) = delete; // everything in it points back at it
    Engine& operator=(const Engine&) = delete;

    // --- the frame ---
    /// Runs one frame of `deltaSeconds` real seconds (clamped to maxFrameSeconds).
    void Frame(float deltaSeconds);
    /// Runs frames of `deltaSeconds` until `seconds` of real time have passed.
    void RunFor(double seconds, float deltaSeconds = 1.0f / 60.0f);
    [[nodiscard]] FramePhase Phase() const noexcept { return phase; }
    [[nodiscard]] std::uint64_t PhysicsStepCount() const noexcept { return physicsSteps; }
    /// Grows with every change to any object's transform or parent: caches of world placements
    /// (the physics queries') compare it to know whether anything moved.
    [[nodiscard]] std::uint64_t TransformVersion() const noexcept { return transformVersion; }
    /// Count of changes to objects' active flags and parents (what ActiveInHierarchy reads).
    [[nodiscard]] std::uint64_t ActivityVersion() const noexcept { return activityVersion; }

    // --- services ---
    [[nodiscard]] Time& GetTime() noexcept { return time; }
    [[nodiscard]] const Time& GetTime() const noexcept { return time; }
    [[nodiscard]] Log& GetLog() noexcept { return log; }
    [[nodiscard]] RoutineScheduler& Routines() noexcept { return routines; }
    [[nodiscard]] RefRegistry& Refs() noexcept { return refs; }
    /// The general random source, seeded by EngineConfig::seed.
    [[nodiscard]] Random& GetRandom() noexcept { return random; }
    [[nodiscard]] Application& GetApplication() noexcept { return application; }

    // --- scenes ---
    /// A new empty scene; it becomes the active one when `makeActive`.
    Scene& CreateScene(std::string name, int buildIndex = -1, bool makeActive = false);
    [[nodiscard]] Scene& ActiveScene() noexcept { return *activeScene; }
    void SetActiveScene(Scene& scene);
    /// Holds the objects that survive scene changes.
    [[nodiscard]] Scene& PersistentScene() noexcept { return *persistentScene; }
    /// Moves a root object (or the root of `object`'s tree) to the persistent scene.
    void KeepAcrossScenes(SceneObject& object);
    /// Destroys every object of `scene` at the end of the frame; the scene then goes.
    void UnloadScene(Scene& scene);
    [[nodiscard]] const std::vector<std::unique_ptr<Scene>>& Scenes() const noexcept {
        return scenes;
    }
    [[nodiscard]] Scene* FindSceneByBuildIndex(int buildIndex) const noexcept;

    // --- objects ---
    /// A new active object under `parent`, or a root of the active scene.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    /// A new root object of `scene`.
    SceneObject& CreateObjectIn(Scene& scene, std::string name);
    /// Destroys at the end of this frame, or after `delaySeconds` of game time.
    void Destroy(SceneObject& object, double delaySeconds = 0.0);
    void Destroy(Behaviour& behaviour);

    /// Removes at once a tree built inside a still-open hook batch, without any hooks (a content
    /// load that failed half-way). None of its behaviours may have had a hook yet.
    void DiscardUnhooked(SceneObject& object);

    /// While a batch is open, behaviours added to active objects wait with WhenCreated and
    /// WhenEnabled until the outermost batch closes, so that a whole tree is built (and its
    /// references set) before any of its hooks run.
    class HookBatch {
    public:
        explicit HookBatch(Engine& engine) : engine(engine) { ++engine.hookBatchDepth; }
        ~HookBatch() { engine.CloseHookBatch(); }
        HookBatch(const HookBatch&) = delete;
        HookBatch& operator=(const HookBatch&) = delete;

    private:
        Engine& engine;
    };

    // --- modules ---
    /// The module of type T, made on first use with T(Engine&); modules run in the order made.
    template <typename T> T& Module() {
        if (T* existing = FindModule<T>()) return *existing;
        return AddModule<T>();
    }
    template <typename T> [[nodiscard]] T* FindModule() const {
        for (const auto& m : modules) {
            if (m.type == std::type_index(typeid(T))) return static_cast<T*>(m.module.get());
        }
        return nullptr;
    }
    template <typename T, typename... Args> T& AddModule(Args&&... args) {
        ENGINE_ASSERT(FindModule<T>() == nullptr, "module {} added twice", typeid(T).name());
        auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& added = *owned;
        modules.push_back({std::type_index(typeid(T)), std::move(owned)});
        return added;
    }

private:
    friend class SceneObject;
    friend class Behaviour;

    struct ModuleSlot {
        std::type_index type;
        std::unique_ptr<EngineModule> module;
    };

    // object and behaviour lifecycle
    void Attached(Behaviour& behaviour);
    void RunCreationHooks(Behaviour& behaviour);
    void CloseHookBatch();
    void ActivationChanged(SceneObject& object, bool nowActive);
    void EnabledChanged(Behaviour& behaviour);
    void DestroyNow(SceneObject& object, bool runHooks);
    void DestroyBehaviourNow(Behaviour& behaviour, bool runHooks);
    void RunDestructionPass();
    void DestroyAllScenes();

    // phases
    template <typename Call> void ForEachModule(Call call);
    void RunStartSteps();
    template <typename Step> void ForEachStartedBehaviour(Step step);

    EngineConfig config;
    Log log;
    Time time;
    RefRegistry refs;
    RoutineScheduler routines{time};
    Random random;
    Application application;
    FramePhase phase = FramePhase::Idle;
    std::uint64_t physicsSteps = 0;
    std::uint64_t transformVersion = 0; // bumped by SceneObject's transform setters
    std::uint64_t activityVersion = 1;  // bumped whenever an object's activity or parent changes

    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* activeScene = nullptr;
    Scene* persistentScene = nullptr;

    std::vector<Behaviour*> allBehaviours;  // in the order added; nulls until compacted
    std::vector<RefHandle> pendingCreation; // behaviours waiting for the hook batch
    int hookBatchDepth = 0;
    std::vector<Ref<SceneObject>> pendingDestroy;
    std::vector<Ref<Behaviour>> pendingBehaviourDestroy;
    std::vector<Scene*> unloadingScenes;

    std::vector<ModuleSlot> modules;
};

} // namespace engine
