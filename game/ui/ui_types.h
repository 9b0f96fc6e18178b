#pragma once
// Makes the screens, the preferences screen and the diagnostics known to content files by their
// class names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers UIController, MainMenu, InGameMenu, FinishMenu, FailedMenu, LoaderMenu, NewWeaponMenu,
/// LevelPointBar, UIVersion, Shadow, ControlBinding, DebugButtons, FPSCounter, Screenshot,
/// PreferencesManager.
void RegisterUiTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets);

} // namespace game
