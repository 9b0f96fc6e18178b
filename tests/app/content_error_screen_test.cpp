// The error screen's text: the whole message, broken into lines that fit a portrait screen.
#include "app/content_error_screen.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app {
namespace {

std::string WithoutSpaces(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if (c != ' ' && c != '\n') kept += c;
    }
    return kept;
}

TEST(ContentErrorScreen, LinesFitAndKeepEveryCharacterOfTheMessage) {
    const std::string pointerError =
        "scenes/base.scene.json: /objects/0/behaviours/0/fields/worlds/0/levels/5: expected level "
        "pattern 5 in scenes/levels/first.scene.json (build index 1), which has 5 (0 to 4)\n";
    const std::string cases[] = {
        "short", pointerError,
        pointerError + pointerError, // two errors: two paragraphs
        std::string(130, 'x'),       // one word with no slash: cut at the line length
    };
    for (const std::string& message : cases) {
        SCOPED_TRACE(message);
        const std::string wrapped = WrapForScreen(message);
        std::istringstream lines(wrapped);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), ContentErrorLineLength) << line;
        EXPECT_EQ(WithoutSpaces(wrapped), WithoutSpaces(message));
    }
    // A pointer too long for a line breaks after one of its slashes.
    EXPECT_NE(WrapForScreen(pointerError).find("/worlds/0/\nlevels/5:"), std::string::npos)
        << WrapForScreen(pointerError);
    // Each error starts on its own line.
    EXPECT_NE(WrapForScreen(pointerError + pointerError).find("\nscenes/base.scene.json:"),
              std::string::npos);
}

TEST(ContentErrorScreen, ShowsTheMessageOnACanvasAboveEveryOther) {
    engine::Engine engine(tapstrike::testing_support::QuietEngineConfig());
    engine::SceneObject& game = engine.CreateObject("Screens");
    game.AddBehaviour<engine::Canvas>().sortOrder = 100;
    engine::SceneObject& screen = ShowContentErrorScreen(engine, "build.json: /scenes/1: broken");
    EXPECT_GT(screen.FindBehaviour<engine::Canvas>()->sortOrder, 100);
    bool shown = false;
    for (const engine::TextLabel* label : screen.FindBehavioursInChildren<engine::TextLabel>())
        shown = shown || label->text == "build.json: /scenes/1: broken";
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace app
