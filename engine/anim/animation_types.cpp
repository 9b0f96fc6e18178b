/*
 * Enters the controller behaviour and its asset type in two separate registries, so both can carry
 * one name; the asset's entry also supplies the callback that runs its validation.
 */
#include "engine/anim/animation_types.h"

#include "engine/anim/animation_controller.h"
#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"

namespace engine {

void RegisterAnimationTypes(BehaviourRegistry& behaviours, AssetTypeRegistry& assets) {
    behaviours.Register<AnimationController>("AnimationController");
    assets.Register<AnimationControllerAsset>(
        "AnimationController",
        [](AnimationControllerAsset& asset, const std::filesystem::path&, ContentError& where,
           ContentErrors& errors) { asset.Validate(where, errors); });
}

} // namespace engine
