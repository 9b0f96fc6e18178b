// Named sounds and the music's duck, each listed with the audio module while active.
#include "engine/audio/sound_set.h"

#include "engine/assets/content_check.h"
#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

// Gives the first match, or null when there is none. The pointer leads into `sounds` itself, so it
// must not be held across a change to that list.
const NamedSound* SoundSet::Find(std::string_view name) const {
    const auto found = std::find_if(sounds.begin(), sounds.end(),
                                    [name](const NamedSound& s) { return s.name == name; });
    return found == sounds.end() ? nullptr : &*found;
}

void SoundSet::Fields(FieldVisitor& visitor) {
    visitor.Field("sounds", sounds);
}

// Reports every problem in the set rather than stopping at the first, each under the index of the
// sound at fault.
void SoundSet::CheckBuilt(ContentCheck& check) const {
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const std::string at = fmt::format("sounds/{}", i);
        if (sounds[i].name.empty()) check.Refuse(at + "/name", "expected the sound's name");
        if (!sounds[i].clip) check.Refuse(at + "/clip", "expected the clip it plays");
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!(sounds[i].volume >= 0.0f && sounds[i].volume <= 1.0f))
            check.Refuse(at + "/volume", "expected a volume from 0 to 1");
        if (!(sounds[i].delaySeconds >= 0.0f && sounds[i].delaySeconds <= 10.0f))
            check.Refuse(at + "/delaySeconds", "expected from 0 to 10 seconds");
        // Looks only at earlier entries, so each clashing pair is reported once, at the later
        // sound: three sounds sharing a name give one refusal at index 1 and two at index 2. Empty
        // names are skipped, having been refused above.
        for (std::size_t j = 0; j < i; ++j) {
            if (sounds[j].name == sounds[i].name && !sounds[i].name.empty())
                check.Refuse(at + "/name",
                             fmt::format("expected each name once; '{}' is also sounds/{}",
                                         sounds[i].name, j));
        }
    }
}

// `listed` pairs each add with one remove, so repeated enabling or disabling does not reach the
// module twice.
void SoundSet::WhenEnabled() {
    if (listed) return;
    GetEngine().Module<AudioModule>().AddSoundSet(*this);
    listed = true;
}

void SoundSet::WhenDisabled() {
    if (!listed) return;
    GetEngine().Module<AudioModule>().RemoveSoundSet(*this);
    listed = false;
}

// Takes the set off the module's list if it is still there; after an earlier disable this does
// nothing.
void SoundSet::WhenDestroyed() {
    WhenDisabled();
}

// The ranges are checked after both fields have been visited, so values just read in are the ones
// tested. The negated form also refuses NaN.
void AudioDuck::Fields(FieldVisitor& visitor) {
    visitor.Field("gain", gain);
    visitor.Field("rampSeconds", rampSeconds);
    if (!(gain >= 0.0f && gain <= 1.0f)) visitor.Refuse("gain", "a gain from 0 to 1");
    if (!(rampSeconds >= 0.0f && rampSeconds <= 10.0f))
        visitor.Refuse("rampSeconds", "from 0 to 10 seconds");
}

// `held` works as `listed` does for a sound set: one AddDuck is matched by one RemoveDuck.
void AudioDuck::WhenEnabled() {
    if (held) return;
    GetEngine().Module<AudioModule>().AddDuck(*this);
    held = true;
}

void AudioDuck::WhenDisabled() {
    if (!held) return;
    GetEngine().Module<AudioModule>().RemoveDuck(*this);
    held = false;
}

// Releases a duck that is still held, so the module is told before the object goes away.
void AudioDuck::WhenDestroyed() {
    WhenDisabled();
}

} // namespace engine
