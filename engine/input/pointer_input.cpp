// Pointer input: one sample of the source per frame.
#include "engine/input/pointer_input.h"

#include "engine/input/scripted_pointer_source.h"

namespace engine {

PointerInput::PointerInput(Engine& engine) : engine(engine) {}

PointerInput::~PointerInput() = default;

void PointerInput::SetSource(std::unique_ptr<PointerSource> newSource) {
    source = std::move(newSource);
}

// A source of any other type is destroyed and replaced here. The returned reference stops being
// valid once SetSource installs something else.
ScriptedPointerSource& PointerInput::Scripted() {
    if (auto* scripted = dynamic_cast<ScriptedPointerSource*>(source.get())) return *scripted;
    auto owned = std::make_unique<ScriptedPointerSource>();
    ScriptedPointerSource& scripted = *owned;
    source = std::move(owned);
    return scripted;
}

void PointerInput::SampleInput() {
    // Saved first because the next line overwrites `current`: without a source the flags clear,
    // but the position has to stay where it was.
    const Vec2 lastPosition = current.position;
    current = source ? source->Sample(engine.GetTime().FrameCount()) : PointerSample{};
    if (!source) current.position = lastPosition;
}

} // namespace engine
