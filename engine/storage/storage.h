// The key-value store of one Engine, as an engine module: the game reaches it through the Engine,
// the app or a test chooses the implementation (SQLite in the data directory, or in memory).
#pragma once

#include "engine/core/engine.h"
#include "engine/storage/key_value_store.h"

#include <memory>

namespace engine {

class Storage final : public EngineModule {
public:
    /// Starts with an in-memory store, so a test engine needs no files.
    explicit Storage(Engine& engine);

    [[nodiscard]] KeyValueStore& Store() noexcept { return *store; }
    /// Replaces the store (the app opens the SQLite store of the data directory).
    void SetStore(std::unique_ptr<KeyValueStore> replacement);

    /// Phase 1: the outcomes of writes a background store finished since the last frame.
    void SampleInput() override { store->DeliverOutcomes(); }

private:
    std::unique_ptr<KeyValueStore> store;
};

} // namespace engine
