#pragma once
// The content types the app opens content with: the game's full list (game/content_types.h).

#include "engine/assets/content.h"

namespace app {

/// game::AllContentTypes(), with the character and weapon behaviours added when that list does
/// not register them yet.
[[nodiscard]] engine::ContentTypes AppContentTypes();

}  // namespace app
