#pragma once
// The developer panel: an ImGui window with the frame counter and frame figures, the tree of
// every loaded scene, and a live inspector of the selected object's behaviours, walking their
// authored fields with the same field descriptions that load content. F1 shows and hides it.

#include "engine/core/ref.h"
#include "engine/scene/scene_object.h"

namespace engine {
class Engine;
}

namespace render {

/// What the view measured, shown in the panel.
struct FrameFigures {
    double frameMilliseconds = 0.0;  ///< wall time of the last frame
    double renderMilliseconds = 0.0; ///< of which drawing
    int drawCalls = 0;
    int cubes = 0;
    int meshes = 0;
    int particles = 0;
};

class DeveloperPanel {
public:
    void Toggle() noexcept { open = !open; }
    [[nodiscard]] bool IsOpen() const noexcept { return open; }
    void SetOpen(bool value) noexcept { open = value; }

    /// Draws the panel into the current ImGui frame when open.
    void Draw(engine::Engine& engine, const FrameFigures& figures);

    /// True when the panel, as last drawn, covers `pixels` (drawable pixels, top-left origin): a
    /// press there is the panel's, whatever the window's hover state says yet.
    [[nodiscard]] bool Covers(float x, float y) const noexcept {
        return open && drawn && x >= drawnMin[0] && x < drawnMax[0] && y >= drawnMin[1] &&
               y < drawnMax[1];
    }

    /// The object whose fields the inspector shows (reads as null once it is destroyed).
    [[nodiscard]] engine::SceneObject* Selected() const noexcept { return selected.Get(); }
    void Select(engine::SceneObject* object) { selected = object; }

private:
    void DrawTree(const engine::SceneObject& object);
    void DrawInspector(engine::SceneObject& object);

    bool open = false;
    bool drawn = false;                       // the window's place below is from the last draw
    float drawnMin[2] = {}, drawnMax[2] = {}; // drawable pixels, top-left origin
    engine::Ref<engine::SceneObject> selected;
};

} // namespace render
