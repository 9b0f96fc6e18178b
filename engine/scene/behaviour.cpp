// Behaviour services that go through the owning Engine.
#include "engine/scene/behaviour.h"

#include "engine/core/engine.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

const Time& Behaviour::GetTime() const noexcept {
    return engine->GetTime();
}
Log& Behaviour::GetLog() const noexcept {
    return engine->GetLog();
}

void Behaviour::SetEnabled(bool value) {
    if (enabled == value) return;
    // The flag changes before the engine is told, so EnabledChanged already sees the new state;
    // the early return above keeps a repeated value from notifying it twice.
    enabled = value;
    engine->EnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const noexcept {
    return enabled && object && object->ActiveInHierarchy();
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    ENGINE_ASSERT(object->ActiveInHierarchy(),
                  "{} started a routine while its object is inactive; activate the object first",
                  Describe());
    // The routine is filed under this behaviour, which is how StopAllRoutines finds it later.
    return engine->Routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) {
    engine->Routines().Stop(id);
}
void Behaviour::StopAllRoutines() {
    engine->Routines().StopAll(this);
}
bool Behaviour::IsRoutineRunning(RoutineId id) const {
    return engine->Routines().IsRunning(id);
}

std::uint64_t Behaviour::CallAfter(double gameSeconds, std::function<void()> call) {
    return engine->Routines().CallAfter(this, gameSeconds, std::move(call));
}

void Behaviour::CancelDelayedCalls() {
    engine->Routines().CancelCalls(this);
}

std::string_view Behaviour::TypeName() const {
    // Worked out on first use, since typeid names the derived class only once construction is
    // complete. The returned view points into this cache, so it must not outlive the behaviour.
    if (typeNameCache.empty()) {
        const char* mangled = typeid(*this).name();
        int status = 0;
        // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; if it
        // fails, the mangled name is used instead.
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
        std::string full = status == 0 && demangled ? demangled.get() : mangled;
        // Keeps what follows the last "::", so "engine::SceneLook" becomes "SceneLook".
        const auto colon = full.rfind("::");
        typeNameCache = colon == std::string::npos ? full : full.substr(colon + 2);
    }
    return typeNameCache;
}

std::string Behaviour::Describe() const {
    return std::string(TypeName()) + " on " +
           (object ? object->Describe() : std::string("no object"));
}

} // namespace engine
