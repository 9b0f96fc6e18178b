#include "engine/audio/audio_module.h"

#include "engine/audio/silent_audio_backend.h"

namespace engine {

AudioModule::AudioModule(Engine& engine)
    : engine(engine), backend(std::make_unique<SilentAudioBackend>()) {}

void AudioModule::SetBackend(std::unique_ptr<AudioBackend> replacement) {
    ENGINE_ASSERT(replacement != nullptr, "AudioModule::SetBackend needs a back end");
    backend = std::move(replacement);
}

SilentAudioBackend* AudioModule::Silent() const noexcept {
    return dynamic_cast<SilentAudioBackend*>(backend.get());
}

void AudioModule::SampleInput() {
    backend->Advance(engine.GetTime().UnscaledDeltaTime());
}

} // namespace engine
