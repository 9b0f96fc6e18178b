// The developer panel, the frame counter and the screenshot request.
#include "game/ui/debug_buttons.h"
#include "game/ui/fps_counter.h"
#include "game/ui/screenshot.h"
#include "tests/game/ui/screens_fixture.h"
#include "tests/support/authored_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace game::testing {
namespace {

// Drives the frame counter with chosen frame times and compares the text it writes, then works the
// developer panel and the screenshot request through their logs, store and writer. The counter
// tests use a bare engine with a label and a counter on one object, so the simulated time is
// entirely the test's own. The panel tests copy the shipped template into a full screens world
// instead, where button clicks act on a real store and application object.
struct Counter {
    engine::Engine engine{QuietEngineConfig()};
    engine::TextLabel* label = nullptr;
    FPSCounter* counter = nullptr;

    explicit Counter(float frequency) {
        engine::SceneObject& object = engine.CreateObject("Rate");
        label = &object.AddBehaviour<engine::TextLabel>();
        counter = &object.AddBehaviour<FPSCounter>();
        counter->frequency = frequency;
    }
};

TEST(FPSCounter, ShowsFramesPerNominalIntervalRoundedHalvesToEven) {
    // Four frames of 0.125 s fill the 0.5 s interval, and 4 / 0.5 = 8. Both numbers are exact in
    // binary, so the text appears on frame 4 precisely; frames 5 to 8 fill a second interval and
    // leave it at 8.
    Counter steady(0.5f);
    for (int frame = 1; frame <= 8; ++frame) {
        steady.engine.Frame(0.125f);
        EXPECT_EQ(steady.label->text, frame < 4 ? "" : "8") << "frame " << frame;
    }

    struct Case {
        int frames;
        const char* shown;
    };
    // The count is divided by the nominal 2 s: 121 / 2 = 60.5 goes to the even 60, and 123 / 2 =
    // 61.5 to the even 62. Rounding halves up would show 61 for the first, and dividing by the
    // time really elapsed, about 2.008 s, would show 61 for the second.
    for (const Case c : {Case{121, "60"}, Case{123, "62"}}) {
        Counter counter(2.0f);
        // Frame times that reach the 2 s interval exactly on frame `frames`.
        const float dt = 2.0f / (static_cast<float>(c.frames) - 0.5f);
        // One frame short of the interval: for 121, 120 frames add up to about 1.992 s, so the
        // label must still be blank.
        for (int i = 0; i < c.frames - 1; ++i)
            counter.engine.Frame(dt);
        EXPECT_EQ(counter.label->text, "") << c.frames;
        counter.engine.Frame(dt);
        EXPECT_EQ(counter.label->text, c.shown) << c.frames;
    }
}

TEST(FPSCounter, AnIntervalThatIsNotPositiveIsReportedAndReplaced) {
    struct Case {
        float frequency;
        const char* found;
    };
    // NaN has its own row because it fails every comparison, so a plain "less than or equal to
    // zero" check would let it through.
    for (const Case c : {Case{0.0f, "0"}, Case{-2.0f, "-2"}, Case{std::nanf(""), "nan"}}) {
        SCOPED_TRACE(c.found);
        Counter counter(c.frequency);
        for (int frame = 1; frame <= 8; ++frame)
            counter.engine.Frame(0.125f);
        EXPECT_EQ(counter.label->text, "8") << "counted over the default half second";
        EXPECT_EQ(counter.counter->frequency, FPSCounter::DefaultFrequency);
        // The whole list of error lines is compared after two full intervals, so a report repeated
        // per interval or per frame would fail here.
        EXPECT_EQ(counter.engine.GetLog().ErrorLines(),
                  std::vector<std::string>{
                      std::string("FPSCounter on object 'Rate' (Rate): frequency must be a "
                                  "positive number of seconds, found ") +
                      c.found + "; counting over 0.5 s instead"})
            << "reported once";
    }
}

TEST(FPSCounter, AnAuthoredIntervalThatIsNotPositiveIsAContentErrorAtItsMember) {
    struct Case {
        const char* fields;
        const char* error; ///< empty: read without an error
    };
    const Case cases[] = {
        {R"({"frequency": 0.25})", ""},
        {R"({"frequency": 0})", "level.scene.json: /objects/3/behaviours/0/fields/frequency: "
                                "expected a positive number of seconds, found 0"},
        {R"({"frequency": -1.5})", "level.scene.json: /objects/3/behaviours/0/fields/frequency: "
                                   "expected a positive number of seconds, found -1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        FPSCounter counter;
        // The file name and base path passed in come back at the front of the message, with the
        // member's name appended to the path.
        const engine::ContentErrors errors = tapstrike::testing_support::ReadAuthoredFields(
            counter, c.fields, "level.scene.json", "/objects/3/behaviours/0/fields");
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        } else {
            ASSERT_EQ(errors.size(), 1u) << engine::FormatErrors(errors);
            EXPECT_EQ(errors[0].Text(), c.error);
        }
    }
}

TEST(DebugButtons, ThePanelsButtonsLogWipeTheStoreAndSignIn) {
    ScreensWorld world;
    engine::SceneObject* panel = world.content.CreateCopy("Diagnostics");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->ActiveSelf()) << "off unless the developer shows it";
    panel->SetActive(true);
    auto& buttons = *panel->FindBehaviour<DebugButtons>();
    EXPECT_TRUE(panel->GetScene().IsPersistent()) << "the panel survives scene loads";

    buttons.notifyButton->Click();
    EXPECT_TRUE(world.engine.GetLog().HasInfo("Notify clicked"));

    // The result is set before the click, and the frames after it give the sign-in time to answer.
    world.engine.GetApplication().SetSocialSignInResult(false);
    buttons.socialLoginBtn->Click();
    world.Frames(3);
    EXPECT_TRUE(world.engine.GetLog().HasInfo("Auth result: False"));

    world.Frames(1); // the first save is in the store
    // These two keys are planted so that their absence after the click proves a wipe of more than
    // the saved game.
    world.store->SetInteger("gamesPlayedSaveName", 3);
    world.store->SetInteger("bonusShowTries", 1);
    buttons.clearPrefsAndQuit->Click();
    EXPECT_FALSE(world.store->HasKey("GameData"));
    EXPECT_FALSE(world.store->HasKey("gamesPlayedSaveName"));
    EXPECT_FALSE(world.store->HasKey("bonusShowTries"));
    EXPECT_TRUE(world.engine.GetApplication().IsQuitRequested());
}

TEST(DebugButtons, TheShippedPanelStaysOffUntilSwitchedOnThenCountsFrames) {
    ScreensWorld world;
    engine::SceneObject* panel = world.content.CreateCopy("Diagnostics");
    ASSERT_NE(panel, nullptr);
    auto* rate = panel->FindBehaviourInChildren<engine::TextLabel>(true);
    ASSERT_NE(rate, nullptr);
    // A full second passes with the panel off, twice the counter's default interval, and the label
    // stays blank.
    world.Frames(60);
    EXPECT_FALSE(panel->ActiveSelf()) << "nothing in the game switches it on";
    EXPECT_EQ(rate->text, "");

    panel->SetActive(true); // what the developer panel's active box does
    // With the default half-second interval, 30 counted frames give 30 / 0.5 = 60, while 31 would
    // give 62.
    world.Frames(31);
    EXPECT_EQ(rate->text, "60");
}

TEST(Screenshot, WritesThroughTheRenderersWriterOrSaysThereIsNone) {
    ScreensWorld world;
    engine::SceneObject& object = world.engine.CreateObject("Camera");
    auto& shot = object.AddBehaviour<Screenshot>();
    // This request has to come before a writer is set, as it covers the case with none.
    shot.DoScreenshot();
    EXPECT_TRUE(world.engine.GetLog().HasInfo(
        "Screenshot: no renderer is present; screen.png was not written"));

    std::filesystem::path written;
    auto& capture = world.engine.Module<ScreenCapture>();
    capture.SetDirectory("/data/dir");
    // The writer just records the path it is handed and reports success, so no file is created and
    // the directory need not exist.
    capture.SetWriter([&written](const std::filesystem::path& file) {
        written = file;
        return true;
    });
    shot.DoScreenshot();
    EXPECT_EQ(written, std::filesystem::path("/data/dir/screen.png"));
}

} // namespace
} // namespace game::testing
