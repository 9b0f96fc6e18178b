#pragma once
// `check-content`'s look at the level routes: the path the player's character walks and flies
// through each level pattern (start, stops, move points, flights, the evacuation point) and the
// path the hostages take out, held against the static colliders of the pattern's land (box and
// sphere colliders with no rigid body on them or above them, outside the characters). A route
// that crosses one would walk the character through a wall.

#include "engine/assets/content_error.h"

#include <filesystem>

namespace app {

/// Every crossing in the scene files of `folder`'s build list, one error per route segment, at
/// the JSON pointer of the collider crossed. Files that do not read are left to the content
/// check (it reports them).
[[nodiscard]] engine::ContentErrors CheckLevelRoutes(const std::filesystem::path& folder);

} // namespace app
