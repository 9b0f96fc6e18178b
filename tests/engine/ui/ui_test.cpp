// Layout against the screen, tap hit testing, canvas groups, sliders, fills and shapes.
#include "engine/input/scripted_pointer_source.h"
#include "engine/render_data/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_module.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

namespace engine {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

// Builds small widget trees in code and checks where they land on the screen, which of them a
// press or tap reaches, and how alpha, sliders, fills and shapes come out. The fixture owns an
// engine with one root canvas; its helpers add widgets, and button listeners append names to a
// shared list. Pointer input is scheduled by frame number before the frames that consume it are
// run, so a test scripts first and steps the engine after. Layout checks change fields and read
// the rectangle back without running a frame. The shape test calls free functions and needs no
// engine.
constexpr float Dt = 1.0f / 60.0f;

class Ui : public ::testing::Test {
protected:
    /// A widget of `size` reference pixels centred at `centre` (reference pixels from the
    /// bottom-left) under `parent`, with an image.
    SceneObject& Widget(const char* name, SceneObject& parent, Vec2 centre, Vec2 size) {
        SceneObject& o = engine.CreateObject(name, &parent);
        auto& rect = o.AddBehaviour<RectLayout>();
        // Both anchors sit on the parent's bottom-left corner, so the offset is counted from
        // there, and from a nested parent's own corner for a child. With the pivot left at its
        // default, a centre of 540 and a width of 400 span 340 to 740.
        rect.anchorMin = rect.anchorMax = Vec2(0.0f);
        rect.offset = centre;
        rect.size = size;
        o.AddBehaviour<Image>();
        return o;
    }
    Button& ButtonWidget(const char* name, SceneObject& parent, Vec2 centre, Vec2 size) {
        Button& button = Widget(name, parent, centre, size).AddBehaviour<Button>();
        // The listener keeps the bare pointer and turns it into a string at the click, so the name
        // must outlive the button. The string literals passed by the tests do.
        button.AddClickListener([this, name] { clicked.push_back(name); });
        return button;
    }
    /// Press at `down`, release at `up` on the next frame.
    void Tap(Vec2 down, Vec2 up) {
        // Input is booked for frames that have not run yet: the press for the coming frame, the
        // move and release together for the one after. The two Frame calls then consume exactly
        // these, so a following Tap starts from a clean pointer.
        const std::uint64_t next = engine.GetTime().FrameCount() + 1;
        pointer.PressAt(next, down);
        pointer.MoveAt(next + 1, up);
        pointer.ReleaseAt(next + 1);
        engine.Frame(Dt);
        engine.Frame(Dt);
    }
    void SetScreen(Vec2 size) {
        // Sizes are cut to whole pixels, which loses nothing for the whole-numbered screens used
        // here.
        engine.Module<Screen>().SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    }
    void Tap(Vec2 at) { Tap(at, at); }

    // Must stay the first member: the ones below are initialised from it in declaration order, and
    // the references among them point into objects it provides.
    Engine engine{QuietEngineConfig()};
    UiModule& ui = engine.Module<UiModule>();
    SceneObject& root = engine.CreateObject("Canvas");
    Canvas& canvas = root.AddBehaviour<Canvas>();
    ScriptedPointerSource& pointer = engine.Module<PointerInput>().Scripted();
    std::vector<std::string> clicked;
};

TEST_F(Ui, LayoutScalesFromTheReferenceScreen) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, offset, size;
        Vec2 screen;
        UiRect expected;
    };
    // 540×960 halves everything; 1080×2400 scales by sqrt(1 × 1.25) with the default blend.
    const float s = std::sqrt(1.25f);
    // In the tall case the width ratio is 1 and the height ratio 2400 / 1920 = 1.25, so s is about
    // 1.118 and the panel's top-right corner sits 20 × s in from the screen's corner. In the
    // bottom strip the anchors span the full 1080, so a width of -40 means 40 less than that: 1040
    // wide, centred, from 20 to 1060. Its offset of 10 and height of 150 give 10 to 160
    // vertically.
    const std::vector<Case> cases{
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {1080, 1920},
         {{440, 910}, {640, 1010}}},
        {"centred, half screen",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {540, 960},
         {{220, 455}, {320, 505}}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -20},
         {100, 100},
         {1080, 1920},
         {{960, 1800}, {1060, 1900}}},
        {"top-right, tall screen",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -20},
         {100, 100},
         {1080, 2400},
         {{1080 - 120 * s, 2400 - 120 * s}, {1080 - 20 * s, 2400 - 20 * s}}},
        {"bottom strip stretched",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 10},
         {-40, 150},
         {1080, 1920},
         {{20, 10}, {1060, 160}}},
        {"bottom strip, half screen",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 10},
         {-40, 150},
         {540, 960},
         {{10, 5}, {530, 80}}},
        {"full screen",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {1080, 2400},
         {{0, 0}, {1080, 2400}}},
    };
    // One panel serves all cases. Its fields and the screen size are overwritten each time and no
    // frame runs in between, so the rectangle must follow the current values rather than an
    // earlier result.
    SceneObject& o = engine.CreateObject("Panel", &root);
    auto& rect = o.AddBehaviour<RectLayout>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.screen);
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.offset = c.offset;
        rect.size = c.size;
        const UiRect got = rect.ScreenRect();
        // The tall screen's scale is an irrational square root, so the edges are compared with a
        // small tolerance instead of exactly.
        EXPECT_NEAR(got.min.x, c.expected.min.x, 1e-3);
        EXPECT_NEAR(got.min.y, c.expected.min.y, 1e-3);
        EXPECT_NEAR(got.max.x, c.expected.max.x, 1e-3);
        EXPECT_NEAR(got.max.y, c.expected.max.y, 1e-3);
    }
}

TEST_F(Ui, ChildRectanglesFollowTheirParentAndPlainObjectsPassItThrough) {
    SceneObject& panel = Widget("Panel", root, {540, 960}, {400, 400}); // 340..740 × 760..1160
    SceneObject& plain = engine.CreateObject("Group", &panel);          // no layout of its own
    SceneObject& child = engine.CreateObject("Corner", &plain);
    auto& rect = child.AddBehaviour<RectLayout>();
    // Anchors and pivot all at the bottom-left put the child's corner on that of the nearest
    // ancestor with a layout. That is Panel, not Group, so 50 pixels reach from (340, 760) to
    // (390, 810).
    rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0.0f);
    rect.size = {50, 50};
    EXPECT_EQ(rect.ScreenRect(), (UiRect{{340, 760}, {390, 810}}));
    // Half the reference screen halves the panel's corner to (170, 380) and the child's side to
    // 25, so the scale must be applied once and not again for the child.
    SetScreen({540, 960});
    EXPECT_EQ(rect.ScreenRect(), (UiRect{{170, 380}, {195, 405}}));
}

// A notched phone (insets top 120, bottom 60, left 30): widgets pinned to an edge and marked to
// keep within the safe area move in by the insets, the rest still reach the edges; a tap lands
// where the widget is drawn.
TEST_F(Ui, WidgetsMarkedForTheSafeAreaKeepClearOfTheScreensInsets) {
    // On the 1080×1920 screen these leave a safe area of 30 to 1080 across and 60 to 1800 up. Its
    // centre is (555, 930), which is why the centred 100×100 widget is expected from (505, 880) to
    // (605, 980).
    ui.SetSafeInsets({.left = 30.0f, .right = 0.0f, .bottom = 60.0f, .top = 120.0f});
    struct Case {
        const char* name;
        Vec2 anchor, pivot;
        bool withinSafeArea;
        UiRect expected; // on the 1080×1920 reference screen, 100×100 widgets
    };
    const Case cases[] = {
        {"top left, safe", {0, 1}, {0, 1}, true, {{30, 1700}, {130, 1800}}},
        {"top left, at the edge", {0, 1}, {0, 1}, false, {{0, 1820}, {100, 1920}}},
        {"bottom right, safe", {1, 0}, {1, 0}, true, {{980, 60}, {1080, 160}}},
        {"centre, safe: the safe area's centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         true,
         {{505, 880}, {605, 980}}},
    };
    SceneObject& o = engine.CreateObject("Pinned", &root);
    auto& rect = o.AddBehaviour<RectLayout>();
    rect.size = {100, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rect.anchorMin = rect.anchorMax = c.anchor;
        rect.pivot = c.pivot;
        rect.withinSafeArea = c.withinSafeArea;
        EXPECT_EQ(rect.ScreenRect(), c.expected);
    }
    // Insets larger than the screen leave an empty safe area, not an inside-out one.
    ui.SetSafeInsets({.left = 2000.0f, .right = 2000.0f, .bottom = 0.0f, .top = 0.0f});
    // Left and right together ask for 4000 pixels of a 1080 wide screen. The rectangle may shrink
    // to nothing, but its edges must not cross or pass the right side of the screen.
    const UiRect safe = ui.SafeRect();
    EXPECT_LE(safe.min.x, safe.max.x);
    EXPECT_LE(safe.max.x, 1080.0f);
}

TEST_F(Ui, TapsReachTheTopmostButtonOnly) {
    // Back covers 300 to 700 on both axes, Front 500 to 700 and Cover 250 to 350. The points in
    // the cases are chosen from these overlaps, so moving a widget means checking them again.
    Button& back = ButtonWidget("Back", root, {500, 500}, {400, 400});
    Button& front = ButtonWidget("Front", root, {600, 600}, {200, 200}); // later sibling: on top
    SceneObject& cover = Widget("Cover", root, {300, 300}, {100, 100});  // a plain image over Back
    SceneObject& label = engine.CreateObject("Label", &back.Object());   // text lets taps through
    // The label fills Back completely, so a tap that reaches Back where nothing else overlaps must
    // have passed through the text.
    label.AddBehaviour<RectLayout>().StretchToParent();
    label.AddBehaviour<TextLabel>().text = "7";
    // Offsets count from Front's bottom-left corner at (500, 500), so the icon spans 470 to 530
    // and the tap at (510, 510) hits it inside Front. The click then belongs to the button above
    // it in the tree.
    SceneObject& icon = Widget("Icon", front.Object(), {0, 0}, {60, 60}); // child image of Front
    // Keeps compilers from warning about a variable that nothing reads.
    static_cast<void>(icon);

    struct Case {
        const char* name;
        Vec2 down, up;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"only back", {400, 400}, {400, 400}, {"Back"}},
        {"overlap goes to the front", {650, 650}, {650, 650}, {"Front"}},
        {"through the label to its button", {420, 450}, {420, 450}, {"Back"}},
        {"image child reaches its button", {600 - 100 + 10, 600 - 100 + 10}, {510, 510}, {"Front"}},
        {"covered by a plain image", {300, 300}, {300, 300}, {}},
        {"released outside", {400, 400}, {900, 900}, {}},
        {"released on another button", {400, 400}, {650, 650}, {}},
        {"empty screen", {50, 1500}, {50, 1500}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, because the listeners keep appending to the same list.
        clicked.clear();
        Tap(c.down, c.up);
        EXPECT_EQ(clicked, c.expected);
    }
    // Naming the object hit tells a blocked tap from a missed one: Cover has no button, yet it is
    // what the pointer finds, and so Back below it gets nothing.
    EXPECT_EQ(ui.HitTest({300, 300}), &cover);
}

TEST_F(Ui, APressOnAButtonIsTheControlsInTheFrameItWentDown) {
    Button& button = ButtonWidget("Button", root, {500, 500}, {400, 400});
    SceneObject& label = engine.CreateObject("Label", &button.Object()); // lets taps through
    label.AddBehaviour<RectLayout>().StretchToParent();
    label.AddBehaviour<TextLabel>().text = "7";
    Widget("Cover", root, {300, 300}, {100, 100}); // a plain image over the button's corner
    SceneObject& dimmed = engine.CreateObject("Dimmed", &root);
    // This group spans the whole screen but has no image. The press at (50, 1000) falls inside it
    // and is still expected to count as empty screen.
    dimmed.AddBehaviour<RectLayout>().StretchToParent();
    dimmed.AddBehaviour<CanvasGroup>().interactable = false;
    // Lies at 400 to 600 across and 1400 to 1600 up. Its group forbids clicks, but a press on it
    // must still count as taken, so that it does not pass for a press on the empty screen.
    ButtonWidget("Asleep", dimmed, {500, 1500}, {200, 200});

    struct Case {
        const char* name;
        Vec2 at;
        bool taken;
    };
    const Case cases[] = {
        {"on the button", {600, 600}, true},
        {"through its label", {500, 500}, true},
        {"on a button that cannot be clicked now", {500, 1500}, true},
        {"on a plain image", {300, 300}, false},
        {"on the empty screen", {50, 1000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Press and release are booked one frame apart, which leaves a frame between them in which
        // the flag can be read while the pointer is down.
        const std::uint64_t next = engine.GetTime().FrameCount() + 1;
        pointer.PressAt(next, c.at);
        pointer.ReleaseAt(next + 1);
        engine.Frame(Dt);
        EXPECT_EQ(ui.PressTakenByControl(), c.taken);
        engine.Frame(Dt);
        EXPECT_FALSE(ui.PressTakenByControl()) << "only the frame of the press";
    }
    const std::uint64_t next = engine.GetTime().FrameCount() + 1;
    // The pointer is already up again when this frame ends, so the flag has to come from the press
    // event and not from the pointer's state at the end of the frame.
    pointer.PressAt(next, {600, 600}); // down and up within one frame
    pointer.ReleaseAt(next);
    engine.Frame(Dt);
    EXPECT_TRUE(ui.PressTakenByControl());
}

TEST_F(Ui, InactiveDisabledAndGroupedButtons) {
    Button& under = ButtonWidget("Under", root, {500, 500}, {400, 400});
    SceneObject& window = engine.CreateObject("Window", &root);
    window.AddBehaviour<RectLayout>().StretchToParent();
    CanvasGroup& group = window.AddBehaviour<CanvasGroup>();
    // Over spans 400 to 600 and Under 300 to 700, so both hold the tapped point (500, 500). Window
    // is created after Under, which puts Over on top unless a case takes it out of the way.
    Button& over = ButtonWidget("Over", window, {500, 500}, {200, 200});
    static_cast<void>(under);

    struct Case {
        const char* name;
        bool windowActive, overEnabled, interactable, groupInteractable, blocks;
        float alpha;
        std::vector<std::string> expected;
    };
    // Two kinds of switching off are told apart here. A button or group that is not interactable
    // still catches the tap, so the list stays empty. An inactive window or a group that does not
    // block the pointer lets it fall to Under. Alpha has no say in this, as the fully transparent
    // group shows.
    const std::vector<Case> cases{
        {"window on top", true, true, true, true, true, 1.0f, {"Over"}},
        {"inactive parent: the tap falls through", false, true, true, true, true, 1.0f, {"Under"}},
        {"disabled button: its picture still catches the tap",
         true,
         false,
         true,
         true,
         true,
         1.0f,
         {}},
        {"not interactable: caught, nothing happens", true, true, false, true, true, 1.0f, {}},
        {"group not interactable", true, true, true, false, true, 1.0f, {}},
        {"group lets taps through", true, true, true, true, false, 1.0f, {"Under"}},
        {"transparent group still takes taps", true, true, true, true, true, 0.0f, {"Over"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All six settings are written for every case, so nothing carries over from the one
        // before.
        window.SetActive(c.windowActive);
        over.SetEnabled(c.overEnabled);
        over.interactable = c.interactable;
        group.interactable = c.groupInteractable;
        group.blocksPointer = c.blocks;
        group.alpha = c.alpha;
        clicked.clear();
        Tap({500, 500});
        EXPECT_EQ(clicked, c.expected);
    }
}

TEST_F(Ui, HigherCanvasTakesTheTapAndHidingMidPressCancels) {
    Button& low = ButtonWidget("Low", root, {500, 500}, {200, 200});
    SceneObject& popupRoot = engine.CreateObject("Popup");
    // Low and High cover the same square, so the sort order of 5 against the root canvas's default
    // decides who gets the tap.
    popupRoot.AddBehaviour<Canvas>().sortOrder = 5;
    Button& high = ButtonWidget("High", popupRoot, {500, 500}, {200, 200});
    static_cast<void>(low);
    Tap({500, 500});
    EXPECT_EQ(clicked, (std::vector<std::string>{"High"}));

    clicked.clear();
    pointer.PressAt(engine.GetTime().FrameCount() + 1, {500, 500});
    engine.Frame(Dt);
    // Hidden between the frame of the press and the frame of the release. The release must not
    // click High, nor Low, which now lies uncovered under the pointer. High stays hidden for the
    // rest of the test.
    high.Object().SetActive(false);
    pointer.ReleaseAt(engine.GetTime().FrameCount() + 1);
    engine.Frame(Dt);
    EXPECT_TRUE(clicked.empty()) << "a press on a button that went away clicks nothing";

    clicked.clear();
    SceneObject& backdrop =
        engine.CreateObject("Backdrop", &root);     // a canvas nested under the root
    // Backdrop is a later sibling of Low, so by tree order alone Behind would be on top and take
    // the tap. The order of -1 on its own canvas puts it beneath.
    backdrop.AddBehaviour<Canvas>().sortOrder = -1; // one, drawn beneath it
    ButtonWidget("Behind", backdrop, {500, 500}, {200, 200});
    Tap({500, 500});
    EXPECT_EQ(clicked, (std::vector<std::string>{"Low"}))
        << "a nested canvas keeps its own sort order";

    clicked.clear();
    pointer.PressAt(engine.GetTime().FrameCount() + 1,
                    {500, 500}); // press and release within one frame
    // No frame has run since the press was booked, so this yields the same frame number, and a
    // press and release in one frame must still make a click.
    pointer.ReleaseAt(engine.GetTime().FrameCount() + 1);
    engine.Frame(Dt);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Low"}));
}

TEST_F(Ui, CanvasGroupAlphaMultipliesDownTheTree) {
    SceneObject& outer = engine.CreateObject("Outer", &root);
    outer.AddBehaviour<CanvasGroup>().alpha = 0.5f;
    SceneObject& inner = engine.CreateObject("Inner", &outer);
    CanvasGroup& innerGroup = inner.AddBehaviour<CanvasGroup>();
    innerGroup.alpha = 0.5f;
    // FindBehaviour gives a pointer, and indexing it with 0 is the same as dereferencing it.
    Image& image = Widget("Picture", inner, {100, 100}, {10, 10}).FindBehaviour<Image>()[0];
    image.colour.a = 0.8f;
    TextLabel& text = inner.AddBehaviour<TextLabel>();
    // The picture's own 0.8 is multiplied by both groups: 0.8 × 0.5 × 0.5 = 0.2. The text sits on
    // the same object as the inner group and is dimmed by it too, giving 1 × 0.5 × 0.5 = 0.25.
    EXPECT_FLOAT_EQ(image.EffectiveColour().a, 0.2f);
    EXPECT_FLOAT_EQ(text.EffectiveColour().a, 0.25f);
    // A disabled group drops out of the product, leaving 0.8 × 0.5 = 0.4.
    innerGroup.SetEnabled(false);
    EXPECT_FLOAT_EQ(image.EffectiveColour().a, 0.4f);
}

TEST_F(Ui, SliderPlacesFillAndHandleAtItsValue) {
    SceneObject& bar = Widget("Bar", root, {540, 100}, {1000, 40});
    SceneObject& fill = engine.CreateObject("Fill", &bar);
    auto& fillRect = fill.AddBehaviour<RectLayout>();
    fillRect.StretchToParent();
    SceneObject& handle = engine.CreateObject("Handle", &bar);
    auto& handleRect = handle.AddBehaviour<RectLayout>();
    handleRect.size = {40, 40};
    Slider& slider = bar.AddBehaviour<Slider>();
    slider.fill = fillRect;
    slider.handle = handleRect;
    // Pairs of the value set and the value kept. 1.5 is clamped to 1 and -1 to 0, so the fill and
    // handle cannot leave the bar.
    const std::vector<std::pair<float, float>> cases{{0.25f, 0.25f}, {1.5f, 1.0f}, {-1.0f, 0.0f}};
    for (auto [set, expected] : cases) {
        slider.SetValue(set);
        EXPECT_FLOAT_EQ(slider.Value(), expected);
        // The bar is 1000 wide around 540, so it starts at 40. A value of 0.25 puts the fill's
        // right edge and the handle's centre at 40 + 250 = 290. No frame runs after SetValue, so
        // the placement must be up to date at once.
        EXPECT_FLOAT_EQ(fillRect.ScreenRect().max.x, 40.0f + 1000.0f * expected);
        EXPECT_FLOAT_EQ(handleRect.ScreenRect().Centre().x, 40.0f + 1000.0f * expected);
    }
}

TEST(UiShapes, FillsAndShapesCoverWhatTheyShould) {
    struct Fill {
        FillMethod method;
        float amount;
        Vec2 uv;
        bool covered;
    };
    // A radial fill sweeps clockwise from the top. The point (0.8, 0.8) lies an eighth of a turn
    // in, at 0.125, and is covered by 0.25. The point (0.2, 0.8) lies at seven eighths, 0.875, so
    // 0.8 misses it and 0.9 reaches it. Without a fill method the amount is ignored, so even 0
    // covers.
    const std::vector<Fill> fills{
        {FillMethod::Horizontal, 0.5f, {0.4f, 0.5f}, true},
        {FillMethod::Horizontal, 0.5f, {0.6f, 0.5f}, false},
        {FillMethod::Radial,
         0.25f,
         {0.8f, 0.8f},
         true}, // top-right quarter, clockwise from the top
        {FillMethod::Radial, 0.25f, {0.2f, 0.8f}, false}, // top-left comes last
        {FillMethod::Radial, 0.8f, {0.2f, 0.8f}, false},
        {FillMethod::Radial, 0.9f, {0.2f, 0.8f}, true},
        {FillMethod::Radial, 1.0f, {0.2f, 0.8f}, true},
        {FillMethod::Radial, 0.0f, {0.8f, 0.8f}, false},
        {FillMethod::None, 0.0f, {0.9f, 0.9f}, true},
    };
    for (const Fill& f : fills) {
        EXPECT_EQ(FillCovers(f.method, f.amount, f.uv), f.covered)
            << static_cast<int>(f.method) << " " << f.amount;
    }
    for (UiShape shape : {UiShape::RoundedBox, UiShape::Circle, UiShape::Arrow, UiShape::Cross,
                          UiShape::Speaker, UiShape::Vibration, UiShape::Note, UiShape::Tick,
                          UiShape::Skull, UiShape::Finger, UiShape::Gear, UiShape::Retry,
                          UiShape::Ring, UiShape::Advert, UiShape::Star, UiShape::Rays}) {
        // Samples the middle of each cell in a 20×20 grid, 400 points in all. A shape must cover
        // more than 20 of them, a twentieth of the square, and miss at least one.
        int covered = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x)
                covered += ShapeCovers(shape, {(x + 0.5f) / 20, (y + 0.5f) / 20});
        }
        EXPECT_GT(covered, 20) << "shape " << static_cast<int>(shape) << " is nearly empty";
        EXPECT_LT(covered, 400) << "shape " << static_cast<int>(shape) << " fills the whole square";
        // Half a square beyond the right edge: no shape may cover points outside the unit square.
        EXPECT_FALSE(ShapeCovers(shape, {1.5f, 0.5f}));
    }
    EXPECT_FALSE(ShapeCovers(UiShape::Circle, {0.02f, 0.02f}));
    EXPECT_TRUE(ShapeCovers(UiShape::Cross, {0.5f, 0.5f}));
    // Lies between the two lower arms, which tells a diagonal cross from an upright plus, whose
    // lower bar would cover it.
    EXPECT_FALSE(ShapeCovers(UiShape::Cross, {0.5f, 0.1f}));
    // The hint layouts pin the finger by its tip: only the index finger reaches the top there.
    EXPECT_TRUE(ShapeCovers(UiShape::Finger, {0.38f, 0.98f}));
    EXPECT_FALSE(ShapeCovers(UiShape::Finger, {0.62f, 0.95f}));
    EXPECT_FALSE(ShapeCovers(UiShape::Ring, {0.5f, 0.5f})) << "a marker ring leaves what it rings";
    // 0.47 from the centre, so the band must run close to the edge of the square while the middle
    // stays open.
    EXPECT_TRUE(ShapeCovers(UiShape::Ring, {0.5f, 0.97f}));
    EXPECT_FALSE(ShapeCovers(UiShape::Skull, {0.35f, 0.56f})) << "the eyes are holes";
}

} // namespace
} // namespace engine
