#pragma once
// Base of every component on a scene object. The engine calls its hooks in a fixed order:
// WhenCreated (first time its object is active), WhenEnabled, StartStep (before its first frame
// step), FrameStep and AfterFrameStep every frame while active and enabled, WhenDisabled, and
// WhenDestroyed. Hooks are called by the engine only.

#include "engine/core/ref.h"
#include "engine/time/routine.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Collider;
class ContentCheck;
class Engine;
class FieldVisitor;
class SceneObject;
class Time;
class Log;

class Behaviour : public RefTarget {
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    // --- where it lives ---
    [[nodiscard]] SceneObject& Object() const noexcept { return *object; }
    [[nodiscard]] Engine& GetEngine() const noexcept { return *engine; }
    [[nodiscard]] const Time& GetTime() const noexcept;
    [[nodiscard]] Log& GetLog() const noexcept;

    // --- enabled flag ---
    [[nodiscard]] bool IsEnabled() const noexcept { return enabled; }
    /// Turning a behaviour off calls WhenDisabled and stops its steps; its routines go on.
    void SetEnabled(bool value);
    /// Enabled, and its object active in the hierarchy.
    [[nodiscard]] bool IsActiveAndEnabled() const noexcept;
    /// True once Destroy was asked for it or its object (it goes at the end of the frame).
    [[nodiscard]] bool IsBeingDestroyed() const noexcept { return beingDestroyed; }

    // --- routines and delayed calls ---
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    [[nodiscard]] bool IsRoutineRunning(RoutineId id) const;
    /// Calls `call` once `gameSeconds` of game time have passed (never before the next frame).
    std::uint64_t CallAfter(double gameSeconds, std::function<void()> call);
    void CancelDelayedCalls();

    // --- hooks ---
    virtual void WhenCreated() {}
    virtual void WhenEnabled() {}
    virtual void WhenDisabled() {}
    virtual void StartStep() {}
    virtual void FrameStep() {}
    virtual void AfterFrameStep() {}
    /// Another collider began to overlap one of this object's colliders (one of them a trigger).
    virtual void WhenTriggerEntered(Collider& /*other*/) {}
    /// This object's solid collider began touching `other`'s.
    virtual void WhenCollided(SceneObject& /*other*/) {}
    virtual void WhenDestroyed() {}
    /// False for a type that never takes a frame or an after-frame step (bodies, colliders,
    /// joints): the frame loop then passes it by, which counts where every character carries
    /// thirty of them. Asked once, as the behaviour starts.
    [[nodiscard]] virtual bool TakesFrameSteps() const noexcept { return true; }

    // --- authored fields ---
    /// Lists the fields that content files set, in declaration order (see
    /// engine/assets/field_visitor.h); the same list drives loading, copies and the inspector.
    virtual void Fields(FieldVisitor& /*visitor*/) {}
    /// Says what the authored data must satisfy once the whole tree it came in is built, before
    /// any hook runs: the objects around it, its tables, what other scenes hold (see
    /// engine/assets/content_check.h). Only content builds call it.
    virtual void CheckBuilt(ContentCheck& /*check*/) const {}

    /// The registered type name (the class name); used in messages and content files.
    [[nodiscard]] virtual std::string_view TypeName() const;
    [[nodiscard]] std::string Describe() const override;

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* object = nullptr;
    Engine* engine = nullptr;
    bool enabled = true;
    bool createdRan = false; // WhenCreated has run (it waits for the first activation)
    bool started = false;    // StartStep has run
    bool frameSteps = true;  // TakesFrameSteps(), as asked when it started
    bool beingDestroyed = false;
    std::size_t listIndex = 0; // place in the engine's list of behaviours
    mutable std::string typeNameCache;
};

} // namespace engine
