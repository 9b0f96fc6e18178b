#pragma once
// The Engine's audio subsystem: owns the back end (silent unless the app installs the device
// one) and advances it by real time at the start of every frame. Sources reach it through
// engine.Module<AudioModule>().

#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"

#include <memory>

namespace engine {

class SilentAudioBackend;

class AudioModule final : public EngineModule {
public:
    explicit AudioModule(Engine& engine);

    [[nodiscard]] AudioBackend& Backend() noexcept { return *backend; }
    /// Replaces the back end; voices of the old one are dropped with it.
    void SetBackend(std::unique_ptr<AudioBackend> replacement);
    /// The recording back end when it is the one installed (tests), else null.
    [[nodiscard]] SilentAudioBackend* Silent() const noexcept;

    void SampleInput() override;

private:
    Engine& engine;
    std::unique_ptr<AudioBackend> backend;
};

} // namespace engine
