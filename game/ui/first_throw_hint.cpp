// The first-launch finger over the first enemy's head.
#include "game/ui/first_throw_hint.h"

#include "engine/core/engine.h"
#include "engine/input/pointer_input.h"
#include "engine/render_data/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_module.h"
#include "game/characters/human.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/records/links.h"
#include "game/weapons/death_blow.h"

namespace game {

// Decides each frame whether the finger shows and, if so, pins it over the projected head that
// Target finds. A noted throw, a level not running, progress past zero, no target or camera, or a
// head not in front of the camera each hide it and end the step. Only the throw is remembered
// between frames; the target is looked up afresh, so the finger moves on when an enemy dies.
bool FirstThrowHint::FirstLaunch() {
    const GameRecords* records = GameRecords::current;
    return records && records->Progress() && records->Progress()->levelProgress == 0;
}

std::optional<engine::Vec3> FirstThrowHint::Target() {
    const LevelController* level = LevelController::instance;
    if (level == nullptr) return std::nullopt;
    for (const Human* human : level->HumansOnLevel()) {
        if (human == nullptr || human->humanType != HumanType::Enemy || !human->alive) continue;
        // An enemy without a DeathBlow below it is passed over and the search goes on to the next.
        if (const auto* head = human->Object().FindBehaviourInChildren<DeathBlow>())
            return head->Object().Position();
    }
    return std::nullopt;
}

void FirstThrowHint::FrameStep() {
    const LevelController* level = LevelController::instance;
    const bool playing = level && level->startGame;
    // A tap while the level runs is a throw (the hand may be empty, but the player has found
    // out what a tap does).
    if (playing && GetEngine().Module<engine::PointerInput>().WentDown()) thrown = true;
    if (thrown || !playing || !FirstLaunch() || !hint) {
        Show(false);
        return;
    }
    const std::optional<engine::Vec3> target = Target();
    engine::Camera* camera = GameplayCamera::main();
    if (!target || camera == nullptr) {
        Show(false);
        return;
    }
    const engine::Vec3 onScreen = camera->WorldToScreenPoint(*target);
    // z is the depth in front of the camera; at zero or less, x and y give no usable place.
    if (onScreen.z <= 0.0f) {
        Show(false);
        return;
    }
    Show(true);
    const engine::Canvas* canvas = hint->FindCanvas();
    const float scale =
        canvas ? canvas->ScaleFor(GetEngine().Module<engine::UiModule>().ScreenSize()) : 1.0f;
    hint->anchorMin = hint->anchorMax = engine::Vec2(0.0f);
    // Screen units become canvas units: at scale 2, a head at x 600 gets offset 300. A scale of
    // zero or less counts as 1, which avoids dividing by zero.
    hint->offset = engine::Vec2(onScreen.x, onScreen.y) / (scale > 0.0f ? scale : 1.0f);
}

void FirstThrowHint::WhenDisabled() {
    Show(false);
}

void FirstThrowHint::Show(bool shown) {
    if (hint && hint->Object().ActiveSelf() != shown) hint->Object().SetActive(shown);
}

void FirstThrowHint::Fields(engine::FieldVisitor& v) {
    v.Field("hint", hint);
}

} // namespace game
