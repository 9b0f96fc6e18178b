#pragma once
// A sound as decoded PCM: interleaved float samples in [-1, 1] at a sample rate. As an asset
// ("AudioClip") it names a WAV file of the content folder or a synthesis recipe, and is decoded
// when the content opens; sources share it by name.

#include "engine/assets/field_visitor.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    // --- authored (one of the two) ---
    std::string file;   ///< WAV file, relative to the content folder
    std::string recipe; ///< or a recipe of SynthesizeClip ("whoosh", "tune", ...)
    float gain = 1.0f;  ///< applied to the decoded samples, 0..1: the clip's level beside others

    // --- decoded ---
    std::string name;           ///< used in messages and by the recording back end
    int sampleRate = 44100;     ///< frames per second
    int channels = 1;           ///< 1 mono, 2 stereo
    std::vector<float> samples; ///< interleaved, channels × frames values in [-1, 1]

    [[nodiscard]] std::size_t FrameCount() const noexcept {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    void Fields(FieldVisitor& v) {
        v.Field("file", file);
        v.Field("recipe", recipe);
        v.Field("gain", gain);
        if (!(gain >= 0.0f && gain <= 1.0f)) v.Refuse("gain", "a gain from 0 to 1");
    }

    /// Length in seconds.
    [[nodiscard]] double DurationSeconds() const noexcept {
        return sampleRate > 0 ? static_cast<double>(FrameCount()) / sampleRate : 0.0;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace engine
