#pragma once
// Named effects for the code to play at its events ("kill", "coin", ...) without holding a
// source of its own: a SoundSet on an object lists them, and AudioModule::PlayNamed finds them
// while the object is active. Which clip and how loud is content's business, when is the code's.

#include "engine/assets/field_visitor.h"
#include "engine/audio/audio_clip.h"
#include "engine/scene/behaviour.h"

#include <string>
#include <vector>

namespace engine {

struct NamedSound {
    std::string name;          ///< what the code asks for
    AssetRef<AudioClip> clip;  ///< what plays
    float volume = 1.0f;       ///< 0..1
    float delaySeconds = 0.0f; ///< real seconds from the ask to the sound (one after another)
    void Fields(FieldVisitor& v) {
        v.Field("name", name);
        v.Field("clip", clip);
        v.Field("volume", volume);
        v.Field("delaySeconds", delaySeconds);
    }
};

class SoundSet : public Behaviour {
public:
    // --- authored ---
    std::vector<NamedSound> sounds;

    /// The entry called `name`, or null.
    [[nodiscard]] const NamedSound* Find(std::string_view name) const;

    void Fields(FieldVisitor& visitor) override;
    void CheckBuilt(ContentCheck& check) const override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;
    [[nodiscard]] bool TakesFrameSteps() const noexcept override { return false; }

private:
    bool listed = false;
};

/// While its object is active, the music is ducked to `gain` (a window that asks for quiet).
class AudioDuck : public Behaviour {
public:
    // --- authored ---
    float gain = 0.3f;         ///< the music's gain while held, 0..1
    float rampSeconds = 0.25f; ///< how long the music takes to go down and to come back

    void Fields(FieldVisitor& visitor) override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;
    [[nodiscard]] bool TakesFrameSteps() const noexcept override { return false; }

private:
    bool held = false;
};

} // namespace engine
