// The primary pointer as game code sees it, frame by frame, driven by the scripted source.
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

/// Notes, in its frame step, what the pointer did this frame: "down 10,20", "held", "up", "-".
class PointerWatcher : public Behaviour {
public:
    // Keeps a reference, so the journal must outlive the watcher.
    explicit PointerWatcher(std::vector<std::string>& journal) : journal(journal) {}
    void FrameStep() override {
        const PointerInput& pointer = GetEngine().Module<PointerInput>();
        std::string line;
        // Down and up are checked separately because both can happen in one frame, giving "down
        // 5,5 up". "held" is written only when neither happened, so the frame of the press never
        // reads as held.
        if (pointer.WentDown()) {
            line += "down " + std::to_string(static_cast<int>(pointer.Position().x)) + "," +
                    std::to_string(static_cast<int>(pointer.Position().y));
        }
        if (pointer.WentUp()) line += line.empty() ? "up" : " up";
        if (line.empty()) line = pointer.IsHeld() ? "held" : "-";
        journal.push_back(line);
    }

private:
    std::vector<std::string>& journal;
};

class Pointer : public ::testing::Test {
protected:
    Pointer() {
        EngineConfig config;
        config.log.console = false;
        engine = std::make_unique<Engine>(config);
        // Added before the first frame, so entry n of the journal, counting from 1, belongs to
        // frame n.
        engine->CreateObject("Watcher").AddBehaviour<PointerWatcher>(journal);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->Frame(1.0f / 60.0f);
    }

    // Declared before the engine and so destroyed after it; the watcher's reference stays valid to
    // the end.
    std::vector<std::string> journal;
    std::unique_ptr<Engine> engine;
};

TEST_F(Pointer, OnlyTheFrameOfThePressCountsAsGoingDown) {
    ScriptedPointerSource& script = engine->Module<PointerInput>().Scripted();
    // Frames count from 1: a press at 2 leaves the first entry "-". The move at 4 changes only the
    // position, so that frame still reads "held".
    script.PressAt(2, {100, 200});
    script.MoveAt(4, {150, 250});
    script.ReleaseAt(5);
    Frames(6);
    EXPECT_EQ(journal, (std::vector<std::string>{"-", "down 100,200", "held", "held", "up", "-"}));
    EXPECT_EQ(engine->Module<PointerInput>().Position(), Vec2(150, 250))
        << "the last known place stays";
}

TEST_F(Pointer, QueuedTapsRunOneAfterAnotherFromTheNextFrame) {
    // One empty frame first, so the taps are queued while the engine is already running. Each
    // takes two frames, down then up: two taps fill frames 2 to 5, and frame 6 is idle.
    Frames(1);
    ScriptedPointerSource& script = engine->Module<PointerInput>().Scripted();
    script.Tap({10, 20});
    script.Tap({30, 40});
    EXPECT_FALSE(script.IsIdle());
    Frames(5);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"-", "down 10,20", "up", "down 30,40", "up", "-"}));
    EXPECT_TRUE(script.IsIdle());
}

TEST_F(Pointer, PressAndReleaseInOneFrameStillCountsAsATap) {
    ScriptedPointerSource& script = engine->Module<PointerInput>().Scripted();
    script.PressAt(1, {5, 5});
    script.ReleaseAt(1);
    script.ReleaseAt(2); // a release without a press is nothing
    Frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"down 5,5 up", "-"}));
}

// Scripted() is not called here, and running frames must not create a source by itself.
TEST_F(Pointer, WithoutASourceNothingIsPressed) {
    Frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"-", "-"}));
    EXPECT_EQ(engine->Module<PointerInput>().Source(), nullptr);
}

} // namespace
} // namespace engine
