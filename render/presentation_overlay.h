#pragma once
// The presentation's screen-space effects, drawn over the 3D view and under the UI's screens:
// the red edge pulsing while a blow is coming, the darker edge of slow motion and the floating
// money texts rising from kills.

struct ImDrawList;
struct ImFont;

namespace engine {
class Camera;
class Presentation;
} // namespace engine

namespace render {

/// Draws into `list` for a drawable of `width` × `height` pixels; `camera` (may be null) places
/// the floating texts.
void DrawPresentationOverlay(ImDrawList& list, ImFont* font, const engine::Presentation& shown,
                             const engine::Camera* camera, int width, int height);

} // namespace render
