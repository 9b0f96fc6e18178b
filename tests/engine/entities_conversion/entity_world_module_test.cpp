// The entity world runs its systems in the entity phase, after the frame steps and timed waits.
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/entities/system.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The behaviour and the system append to one shared journal, so the order of its lines is the
// order of the calls within the frame.
struct Journal {
    std::vector<std::string> lines;
};

struct Noting : Behaviour {
    // Both steps use this without a null check, so it must be set before the first frame.
    Journal* journal = nullptr;
    void FrameStep() override { journal->lines.push_back("frame step"); }
    void AfterFrameStep() override { journal->lines.push_back("after-frame step"); }
};

class NotingSystem : public System {
public:
    explicit NotingSystem(Journal& journal) : journal(journal) {}
    // The comparison converts to an integer, so a positive time step is logged as "system 1" and
    // zero as "system 0".
    void Step(float dt) override { journal.lines.push_back("system " + std::to_string(dt > 0)); }

private:
    Journal& journal;
};

TEST(EntityWorldModule, SystemsRunBetweenFrameStepsAndAfterFrameSteps) {
    // Declared before the engine so that it outlives the system, which keeps a reference to it.
    Journal journal;
    EngineConfig config;
    config.log.console = false;
    Engine engine(config);
    engine.Module<EntityWorldModule>().GetWorld().AddSystem<NotingSystem>(journal);
    engine.CreateObject("Noter").AddBehaviour<Noting>().journal = &journal;
    engine.Frame(1.0f / 60.0f);
    // Comparing the whole list also catches a step that ran twice.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"frame step", "system 1", "after-frame step"}));
}

} // namespace
} // namespace engine
