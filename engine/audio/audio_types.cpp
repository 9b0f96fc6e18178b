/*
 * Checks and fills in audio clip assets as content loads, and registers that decoder along with
 * the audio behaviours. A clip arrives naming either a WAV file or a recipe; the samples are read
 * or synthesized accordingly, then scaled by the clip's gain. Problems are appended to the
 * caller's error list and end the decoding early, before the clip is overwritten.
 */
#include "engine/audio/audio_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_synth.h"
#include "engine/audio/sound_set.h"
#include "engine/audio/wav_reader.h"

#include <fmt/format.h>

namespace engine {
namespace {

void DecodeClip(AudioClip& clip, const std::filesystem::path& contentDir, ContentError& where,
                ContentErrors& errors) {
    // Copies `where` on each call, so the member is appended to the asset's own pointer.
    auto fail = [&](std::string_view member, std::string message) {
        ContentError error = where;
        error.pointer = AppendPointer(where.pointer, member);
        error.message = std::move(message);
        errors.push_back(std::move(error));
    };
    // The two sides are equal when both are empty or both are set, so one test refuses both cases.
    if (clip.file.empty() == clip.recipe.empty()) {
        fail("file", "expected either a WAV file or a recipe, not both or neither");
        return;
    }
    // Copied out because assigning the loaded clip below replaces the whole object, these fields
    // included; they are put back afterwards.
    const std::string file = clip.file, recipe = clip.recipe;
    const float gain = clip.gain;
    if (!recipe.empty()) {
        const AudioClipPtr made = SynthesizeClip(recipe);
        if (!made) {
            std::string names;
            for (std::string_view n : SynthRecipeNames())
                names += (names.empty() ? "" : ", ") + std::string(n);
            fail("recipe", fmt::format("unknown recipe '{}' (expected one of {})", recipe, names));
            return;
        }
        clip = *made;
    } else {
        const std::filesystem::path path = std::filesystem::path(file).lexically_normal();
        // Normalizing first folds inner steps, so "a/../../b.wav" becomes "../b.wav" and is
        // refused by its first element, while "a/../b.wav" becomes "b.wav" and passes.
        if (path.is_absolute() || (!path.empty() && *path.begin() == "..")) {
            fail("file", fmt::format("expected a path inside the content folder, got '{}'", file));
            return;
        }
        const AudioClipLoad load = LoadWavFile(contentDir / path);
        if (!load) {
            fail("file", load.error);
            return;
        }
        clip = *load.clip;
    }
    clip.file = file;
    clip.recipe = recipe;
    clip.gain = gain;
    // The gain is baked into the samples here, so applying `clip.gain` again at playback would
    // count it twice.
    for (float& v : clip.samples)
        v *= gain;
}

} // namespace

void RegisterAudioTypes(BehaviourRegistry& behaviours, AssetTypeRegistry& assets) {
    behaviours.Register<AudioSource>("AudioSource");
    behaviours.Register<SoundSet>("SoundSet");
    behaviours.Register<AudioDuck>("AudioDuck");
    assets.Register<AudioClip>("AudioClip", DecodeClip);
}

} // namespace engine
