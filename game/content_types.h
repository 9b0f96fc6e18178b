#pragma once
// Every type a content file may name — the engine's behaviours and assets and the game's — in
// one place, so that the app, the content check and the integration tests agree on them.

#include "engine/assets/content.h"

namespace game {

/// The engine's and the game's behaviour and asset types, under their class names.
[[nodiscard]] engine::ContentTypes AllContentTypes();

/// Adds them to `types` (which already holds the content system's own types).
void RegisterAllContentTypes(engine::ContentTypes& types);

} // namespace game
