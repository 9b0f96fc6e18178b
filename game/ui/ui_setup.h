#pragma once
// The behaviour types of the screens, the save and the diagnostics, registered in one place
// under their class names (content files name them so).

namespace engine {
class BehaviourRegistry;
}

namespace game {

/// Registers Menu's screens, UIController, LevelPointBar, UIVersion, Shadow, ControlBinding,
/// DebugButtons, FPSCounter, Screenshot, SaveManager and PreferencesManager.
void RegisterUiBehaviours(engine::BehaviourRegistry& registry);

} // namespace game
