#pragma once
// Makes the audio types nameable in content files: the behaviour "AudioSource" and the asset
// type "AudioClip" ({"file": "sounds/hit.wav"} or {"recipe": "thud"}), decoded at load.
//
//     RegisterAudioTypes(content.Types().behaviours, content.Types().assets);  // before Open

namespace engine {

class AssetTypeRegistry;
class BehaviourRegistry;

void RegisterAudioTypes(BehaviourRegistry& behaviours, AssetTypeRegistry& assets);

} // namespace engine
