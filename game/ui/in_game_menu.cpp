// The in-game screen's level number and eased progress bar.
#include "game/ui/in_game_menu.h"

#include "engine/math/math.h"
#include "engine/time/time.h"
#include "game/ui/number_format.h"

#include <algorithm>

namespace game {

// Shows the level number and a progress bar whose shown value lives in currentProgress between
// calls. Setting a level empties the bar, and each later progress call moves it part of the way.
void InGameMenu::SetParameters(int currentLevel) {
    currentLevelText->SetText(FormatInteger(currentLevel));
    currentProgress = 0.0f;
    inProgressValue->SetValue(0.0f);
}

void InGameMenu::ControlOfProgress(float progress) {
    // The upper clamp keeps a long frame from overshooting. At speed 5 a 0.02 s frame gives 0.1,
    // so 0.5 heading for 1.0 becomes 0.55.
    const float factor = std::clamp(speed * GetTime().DeltaTime(), 0.0f, 1.0f);
    currentProgress = currentProgress + (progress - currentProgress) * factor;
    inProgressValue->SetValue(currentProgress);
}

void InGameMenu::Fields(engine::FieldVisitor& v) {
    v.Field("currentLevelText", currentLevelText);
    v.Field("inProgressValue", inProgressValue);
    v.Field("currentProgress", currentProgress);
}

} // namespace game
