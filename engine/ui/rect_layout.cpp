/*
 * Turns anchors, pivot, offset and size into screen pixels by recursion up the tree. ScreenRect
 * asks ScreenRectOf for the parent's rectangle, which calls ScreenRect again when the parent has a
 * layout, until a canvas or a root gives the full screen. Nothing is cached, so a changed field
 * shows in the next call.
 */
#include "engine/ui/rect_layout.h"

#include "engine/assets/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_module.h"

namespace engine {
namespace {

UiRect FullScreen(const SceneObject& object) {
    return {Vec2(0.0f), object.GetEngine().Module<UiModule>().ScreenSize()};
}

} // namespace

UiRect RectLayout::ScreenRect() const {
    const SceneObject& self = Object();
    if (self.FindBehaviour<Canvas>()) return FullScreen(self);
    UiRect parentRect = self.Parent() ? ScreenRectOf(*self.Parent()) : FullScreen(self);
    if (withinSafeArea) {
        const UiRect safe = self.GetEngine().Module<UiModule>().SafeRect();
        parentRect.min = glm::clamp(parentRect.min, safe.min, safe.max);
        // The narrowed min is the lower bound here, so a parent wholly outside the safe area
        // collapses to zero size instead of turning inside out.
        parentRect.max = glm::clamp(parentRect.max, parentRect.min, safe.max);
    }
    const Canvas* canvas = FindCanvas();
    const float scale = canvas ? canvas->ScaleFor(FullScreen(self).max) : 1.0f;

    const Vec2 boxMin = parentRect.min + anchorMin * parentRect.Size();
    const Vec2 boxMax = parentRect.min + anchorMax * parentRect.Size();
    const Vec2 extent = (boxMax - boxMin) + size * scale;
    // Across a parent 0..1000 with anchors and pivot 0.5, offset 0, size 100 and scale 2, the
    // pivot lands at 500 and the extent is 200, giving 400..600.
    const Vec2 pivotPoint = boxMin + pivot * (boxMax - boxMin) + offset * scale;
    const Vec2 min = pivotPoint - pivot * extent;
    return {min, min + extent};
}

Canvas* RectLayout::FindCanvas() const {
    return Object().FindBehaviourInParents<Canvas>();
}

void RectLayout::StretchToParent() noexcept {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    offset = Vec2(0.0f);
    size = Vec2(0.0f);
}

void RectLayout::Fields(FieldVisitor& visitor) {
    visitor.Field("anchorMin", anchorMin);
    visitor.Field("anchorMax", anchorMax);
    visitor.Field("pivot", pivot);
    visitor.Field("offset", offset);
    visitor.Field("size", size);
    visitor.Field("withinSafeArea", withinSafeArea);
}

UiRect ScreenRectOf(const SceneObject& object) {
    if (object.FindBehaviour<Canvas>()) return FullScreen(object);
    if (const auto* layout = object.FindBehaviour<RectLayout>()) return layout->ScreenRect();
    return object.Parent() ? ScreenRectOf(*object.Parent()) : FullScreen(object);
}

} // namespace engine
