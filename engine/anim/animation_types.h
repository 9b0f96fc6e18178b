#pragma once
// Makes the animation types nameable in content files: the behaviour "AnimationController" and
// the asset type "AnimationController" (checked by AnimationControllerAsset::Validate at load).
//
//     RegisterAnimationTypes(content.Types().behaviours, content.Types().assets);  // before Open

namespace engine {

class AssetTypeRegistry;
class BehaviourRegistry;

void RegisterAnimationTypes(BehaviourRegistry& behaviours, AssetTypeRegistry& assets);

} // namespace engine
