#pragma once
// Makes the rendering-data types nameable in content files: the behaviours Camera, MeshRenderer,
// ParticleSystem, DirectionalLight and SceneLook, and the asset type "Material".
//
//     RegisterRenderDataTypes(content.Types().behaviours, content.Types().assets);  // before Open

namespace engine {

class AssetTypeRegistry;
class BehaviourRegistry;

void RegisterRenderDataTypes(BehaviourRegistry& behaviours, AssetTypeRegistry& assets);

} // namespace engine
