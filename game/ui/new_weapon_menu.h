#pragma once
// The new-weapon screen: the icon of the weapon just handed out. No game code closes it; its
// own control does ("CloseMenu").

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "game/ui/menu.h"

namespace game {

class NewWeaponMenu final : public Menu {
public:
    // --- authored ---
    engine::Ref<engine::Image> weaponIcon;
    engine::Ref<engine::TextLabel> weaponNameText; ///< the equipped weapon's name (may be unset)

    /// Shows the icon `drop`.
    void DropWeaponSet(const engine::AssetRef<engine::Sprite>& drop);

    /// Names the weapon just handed out: it is equipped before the screen opens.
    void WhenEnabled() override;
    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
