#pragma once
// A behaviour that writes every hook it receives into a shared journal, for hook-order tests.

#include "engine/core/engine.h"
#include "tests/support/quiet_engine_config.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::testing {

using tapstrike::testing_support::QuietEngineConfig;

using Journal = std::vector<std::string>;

class Recorder : public Behaviour {
public:
    Recorder(Journal& journal, std::string label) : journal(journal), label(std::move(label)) {}

    std::function<void()> onFrame; // optional extra work in the frame step

    void WhenCreated() override { Note("created"); }
    void WhenEnabled() override { Note("enabled"); }
    void WhenDisabled() override { Note("disabled"); }
    void StartStep() override { Note("start"); }
    void FrameStep() override {
        Note("frame");
        if (onFrame) onFrame();
    }
    void AfterFrameStep() override { Note("after"); }
    void WhenDestroyed() override { Note("destroyed"); }

private:
    void Note(const char* hook) { journal.push_back(label + ":" + hook); }
    Journal& journal;
    std::string label;
};

} // namespace engine::testing
