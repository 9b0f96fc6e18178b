// Pointer handling and the draw order walk of the canvases.
#include "engine/ui/ui_module.h"

#include "engine/render_data/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text_label.h"

#include <algorithm>

namespace engine {
namespace {

// Only an enabled group with blocksPointer off opens its subtree; a disabled one has no say.
bool LetsPointerThrough(const SceneObject& object) {
    for (const auto& b : object.Behaviours()) {
        if (const auto* g = dynamic_cast<const CanvasGroup*>(b.get());
            g && g->IsEnabled() && !g->blocksPointer) {
            return true;
        }
    }
    return false;
}

bool CatchesPointer(const SceneObject& object) {
    for (const auto& b : object.Behaviours()) {
        if (!b->IsEnabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(b.get()); image && image->catchesPointer)
            return true;
        if (const auto* text = dynamic_cast<const TextLabel*>(b.get());
            text && text->catchesPointer)
            return true;
        // An enabled button catches the pointer without any picture, and whether it can be clicked
        // isn't asked here.
        if (dynamic_cast<const Button*>(b.get())) return true;
    }
    return false;
}

/// Depth-first over the active subtree, parents before children, siblings in order. A canvas
/// inside the tree is left out: it takes its own place in the canvas order.
template <typename Visit>
void WalkActive(const SceneObject& object, bool enterThrough, Visit& visit, bool isRoot = true) {
    if (!object.ActiveSelf()) return;
    // The root is exempt, or the walk would stop at the canvas it starts from. Entering a nested
    // canvas here would visit its widgets a second time when its own turn comes.
    if (!isRoot && object.FindBehaviour<Canvas>()) return;
    // Hit tests pass false and drawing passes true, so a group that lets the pointer through is
    // still drawn.
    if (!enterThrough && LetsPointerThrough(object)) return;
    visit(object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        WalkActive(object.Child(i), enterThrough, visit, false);
}

} // namespace

// Made first, the pointer module samples before this one in the input phase.
UiModule::UiModule(Engine& engine) : engine(engine), pointer(engine.Module<PointerInput>()) {}

Vec2 UiModule::ScreenSize() const {
    return engine.Module<Screen>().Size();
}

UiRect UiModule::SafeRect() const {
    const Vec2 size = ScreenSize();
    const Vec2 min{std::clamp(safeInsets.left, 0.0f, size.x),
                   std::clamp(safeInsets.bottom, 0.0f, size.y)};
    // Taking min as the floor keeps oversized insets from crossing: on a width of 1000, left 700
    // and right 400 give 700..700. Negative insets count as zero.
    const Vec2 max{std::max(min.x, size.x - std::max(safeInsets.right, 0.0f)),
                   std::max(min.y, size.y - std::max(safeInsets.top, 0.0f))};
    return {min, max};
}

void UiModule::AddCanvas(Canvas& canvas) {
    // Removing first keeps one entry per canvas and moves a canvas added again to the end, above
    // others of equal sort order.
    RemoveCanvas(canvas);
    canvases.emplace_back(canvas);
}

void UiModule::RemoveCanvas(Canvas& canvas) {
    // Dead references are swept out on the same pass.
    std::erase_if(canvases,
                  [&](const Ref<Canvas>& c) { return !c.IsAlive() || c.Get() == &canvas; });
}

std::vector<Canvas*> UiModule::OrderedCanvases() const {
    std::vector<Canvas*> live;
    for (const Ref<Canvas>& c : canvases) {
        if (Canvas* canvas = c.Get();
            canvas && canvas->IsActiveAndEnabled() && !canvas->IsBeingDestroyed()) {
            live.push_back(canvas);
        }
    }
    // The sort must be stable, since equal sort orders keep the order in which canvases were
    // added.
    std::stable_sort(live.begin(), live.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return live;
}

SceneObject* UiModule::HitTest(const Vec2& screenPoint) const {
    const SceneObject* top = nullptr;
    auto visit = [&](const SceneObject& object) {
        if (!CatchesPointer(object)) return;
        // The walk runs back to front and never stops early, so the last match is the topmost.
        // Only the rectangle counts, not an image's shape or fill, and a child outside its
        // parent's rectangle can still be hit.
        if (ScreenRectOf(object).Contains(screenPoint)) top = &object;
    };
    for (const Canvas* canvas : OrderedCanvases())
        WalkActive(canvas->Object(), false, visit);
    return const_cast<SceneObject*>(top); // the walk only reads; callers may change what they hit
}

Button* UiModule::ButtonAt(const Vec2& screenPoint) const {
    // Climbing from the hit object lets a label or icon inside a button press it. A disabled
    // button is passed over in favour of one further up, and the climb ends at the canvas once its
    // own object has been checked.
    for (SceneObject* o = HitTest(screenPoint); o; o = o->Parent()) {
        if (auto* button = o->FindBehaviour<Button>(); button && button->IsEnabled()) return button;
        if (o->FindBehaviour<Canvas>()) break;
    }
    return nullptr;
}

std::vector<UiDrawItem> UiModule::DrawList() const {
    std::vector<UiDrawItem> items;
    for (const Canvas* canvas : OrderedCanvases()) {
        const float scale = canvas->ScaleFor(ScreenSize());
        auto visit = [&](const SceneObject& object) {
            // An object with both an image and a label yields two items with the same rectangle,
            // drawn in the order of its behaviours.
            for (const auto& b : object.Behaviours()) {
                if (!b->IsEnabled()) continue;
                if (const auto* image = dynamic_cast<const Image*>(b.get())) {
                    items.push_back({image, nullptr, ScreenRectOf(object), scale});
                } else if (const auto* text = dynamic_cast<const TextLabel*>(b.get())) {
                    items.push_back({nullptr, text, ScreenRectOf(object), scale});
                }
            }
        };
        WalkActive(canvas->Object(), true, visit);
    }
    return items;
}

void UiModule::HandlePointer(const PointerSample& sample) {
    // Cleared on each sample, so the flag holds only for the frame of the press.
    pressTaken = false;
    if (sample.wentDown) {
        Button* button = ButtonAt(sample.position);
        // A press that misses the buttons stores null, which drops whatever an earlier press had
        // left.
        pressed = button;
        pressTaken = button != nullptr;
    }
    // Tested after the press and not as its alternative, so a tap that goes down and up within one
    // sample still clicks.
    if (sample.wentUp) {
        Button* button = pressed.Get();
        // Forgotten before Click runs, so code reached from the click finds no press pending.
        pressed.Reset();
        // CanBeClicked is asked only at the release: a button that can't be clicked still takes
        // the press.
        if (button && ButtonAt(sample.position) == button && button->CanBeClicked())
            button->Click();
    }
}

void UiModule::SampleInput() {
    HandlePointer(pointer.Current());
}

} // namespace engine
