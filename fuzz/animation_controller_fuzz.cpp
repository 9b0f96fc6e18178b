// Animation controller assets: loaded as the one asset of a content folder with its load-time
// check; a controller that passes is played on a small rig (the bones its clips name) for a
// few frames with every parameter set, since a checked asset must never break playback.
#include "engine/anim/animation_controller.h"
#include "engine/assets/asset_store.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "fuzz/fuzz_support.h"

#include <set>

namespace {

constexpr std::size_t MostBones = 64; // inputs may name thousands; a rig that size says no more

/// Child objects along every bone path the asset's clips name ("Arm/Hand" makes Arm, then Hand).
void MakeBones(engine::Engine& engine, engine::SceneObject& root,
               const engine::AnimationControllerAsset& asset) {
    std::set<std::string> paths{"LeftArm", "RightArm", "LeftLeg", "RightLeg", "Head", "Body"};
    for (const engine::AnimationClip& clip : asset.clips) {
        for (const engine::ClipTrack& track : clip.tracks) {
            if (!track.bone.empty()) paths.insert(track.bone);
        }
    }
    std::size_t made = 0;
    for (const std::string& path : paths) {
        engine::SceneObject* parent = &root;
        std::size_t from = 0;
        while (from <= path.size() && made < MostBones) {
            const std::size_t slash = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, slash - from);
            engine::SceneObject* child = parent->FindChild(name);
            if (!child) {
                child = &engine.CreateObject(name, parent);
                ++made;
            }
            parent = child;
            from = slash + 1;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::AssetFileLoader loader;
    if (!loader.Load(fuzz::AsText(data, size)).empty()) return 0;
    const auto ref = loader.Assets().Reference<engine::AnimationControllerAsset>(
        fuzz::AssetFileLoader::AssetName);
    if (!ref) return 0;
    engine::Engine& engine = loader.GetEngine();
    engine::SceneObject& rig = engine.CreateObject("Rig");
    MakeBones(engine, rig, *ref);
    auto& controller = rig.AddBehaviour<engine::AnimationController>();
    controller.SetController(ref);
    for (int frame = 0; frame < 8; ++frame) {
        for (const engine::ParameterDefinition& p : ref->parameters) {
            switch (p.kind) {
            case engine::ParameterKind::Float:
                controller.SetFloat(p.name, static_cast<float>(frame) * 0.5f);
                break;
            case engine::ParameterKind::Bool:
                controller.SetBool(p.name, frame % 2 == 1);
                break;
            case engine::ParameterKind::Trigger:
                controller.SetTrigger(p.name);
                break;
            }
        }
        engine.Frame(frame == 5 ? 0.25f : 1.0f / 60.0f); // one long frame runs past short clips
    }
    engine.Destroy(rig);
    engine.Frame(1.0f / 60.0f); // gone before the next input replaces the asset
    return 0;
}
