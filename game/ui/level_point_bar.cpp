// Tinting a level-bar point.
#include "game/ui/level_point_bar.h"

namespace game {

void LevelPointBar::SetProgressParameter(const engine::Colour& col) {
    myImage->colour = col;
}

void LevelPointBar::Fields(engine::FieldVisitor& v) {
    v.Field("myImage", myImage);
}

} // namespace game
