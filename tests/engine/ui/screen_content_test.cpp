// A screen with every kind of widget, loaded from a scene file, answering a scripted tap.
#include "engine/assets/content.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/ui_types.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Loads a scene file through the engine's content module and checks the widgets it produced, then
// drives a button with scripted taps. Registration, opening and loading come in that order, with
// frames run until the load is done. The fields read afterwards come straight from the loaded
// scene, so a wrong value points at loading or at layout done on creation. A second test feeds the
// picture size reader two paths it has to refuse.
constexpr float Dt = 1.0f / 60.0f;
const std::filesystem::path Fixture = std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "ui";

TEST(ScreenContent, EveryWidgetLoadsFromTheSceneFileAndTheButtonAnswersATap) {
    EngineConfig config;
    config.log.console = false;
    Engine engine(config);
    Content& content = engine.Module<Content>();
    RegisterUiTypes(content.Types().behaviours, content.Types().assets);
    const ContentErrors openErrors = content.Open(Fixture);
    ASSERT_TRUE(openErrors.empty()) << FormatErrors(openErrors);
    auto load = content.LoadSceneAsync(0);
    // The cap of ten frames turns a load that never finishes into a failed assertion below instead
    // of an endless loop.
    for (int i = 0; i < 10 && !load->IsDone(); ++i)
        engine.Frame(Dt);
    ASSERT_TRUE(load->IsDone());
    ASSERT_FALSE(load->Failed()) << FormatErrors(load->Errors());

    Scene& scene = *load->GetScene();
    SceneObject& window = *scene.FindObject("Canvas/Window");
    EXPECT_FLOAT_EQ(window.FindBehaviour<CanvasGroup>()->alpha, 0.5f);
    const Image& icon = *scene.FindObject("Canvas/Window/Icon")->FindBehaviour<Image>();
    ASSERT_TRUE(icon.sprite);
    EXPECT_EQ(icon.sprite->pixelSize, Vec2(4, 2)) << "the picture's size is read at load";
    const Image& timer = *scene.FindObject("Canvas/Window/Timer")->FindBehaviour<Image>();
    EXPECT_EQ(timer.fillMethod, FillMethod::Radial);
    EXPECT_FLOAT_EQ(timer.fillAmount, 0.75f);
    const TextLabel& title = *scene.FindObject("Canvas/Window/Title")->FindBehaviour<TextLabel>();
    EXPECT_EQ(title.text, "LEVEL 3");
    EXPECT_EQ(title.alignment, TextAlignment::Top);
    EXPECT_FLOAT_EQ(title.EffectiveColour().a, 0.5f) << "the window's group halves its alpha";
    const Slider& progress = *scene.FindObject("Canvas/Window/Progress")->FindBehaviour<Slider>();
    EXPECT_FLOAT_EQ(progress.Value(), 0.25f);
    EXPECT_FLOAT_EQ(progress.fill->anchorMax.x, 0.25f)
        << "the slider laid out its fill when created";
    EXPECT_EQ(engine.Module<UiModule>().DrawList().size(), 8u);

    Button& next = *scene.FindObject("Canvas/Window/Next")->FindBehaviour<Button>();
    int clicks = 0;
    next.AddClickListener([&] { ++clicks; });
    const Vec2 centre = ScreenRectOf(next.Object()).Centre();
    EXPECT_EQ(centre, Vec2(540, 300));
    // The scripted tap spans two frames: the first carries the press and must leave the count at
    // 0, the second carries the release and makes it 1.
    engine.Module<PointerInput>().Scripted().Tap(centre);
    engine.Frame(Dt);
    EXPECT_EQ(clicks, 0) << "a press alone is no click";
    engine.Frame(Dt);
    EXPECT_EQ(clicks, 1);
    // y grows upwards, so this lands at (540, 500), and the count must stay at 1.
    engine.Module<PointerInput>().Scripted().Tap(centre + Vec2(0, 200)); // above the button
    engine.RunFor(0.1);
    EXPECT_EQ(clicks, 1);
}

TEST(ScreenContent, PictureSizeReaderRefusesOtherFiles) {
    std::string error;
    // This file can be opened but holds no picture, while the next path cannot be opened at all.
    // Both calls share one string, so the second check also shows that the earlier message was
    // replaced.
    EXPECT_FALSE(ReadPngSize(Fixture / "build.json", error));
    EXPECT_EQ(error, "expected a PNG picture");
    EXPECT_FALSE(ReadPngSize(Fixture / "missing.png", error));
    EXPECT_EQ(error, "cannot open the picture file");
}

} // namespace
} // namespace engine
