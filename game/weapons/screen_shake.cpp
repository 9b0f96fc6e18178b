// The shake of an effect's copy as it appears.
#include "game/weapons/screen_shake.h"

#include "engine/core/engine.h"
#include "engine/render_data/presentation.h"

namespace game {

void ScreenShake::StartStep() {
    GetEngine().Module<engine::Presentation>().Shake(strength);
}

void ScreenShake::Fields(engine::FieldVisitor& v) {
    v.Field("strength", strength);
}

} // namespace game
