// The screen that tells the player why the game cannot go on.
#include "app/content_error_screen.h"

#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text_label.h"

#include <limits>

namespace app {
namespace {

constexpr std::string_view Title = "THE GAME CANNOT GO ON";
constexpr std::string_view Hint = "a content file is broken; close the game and fix it";
constexpr std::size_t MaxLines = 30; ///< what fits below the title; the rest is cut

// Makes a child of `parent` holding a text strip along its top edge. The anchors span the parent's
// full width and the pivot is the strip's own top centre, so `top` is the distance from the
// parent's top down to the strip's top. Text and colour are left for the caller to set on the
// returned label.
engine::TextLabel& AddLabel(engine::Engine& engine, engine::SceneObject& parent,
                            std::string_view name, float top, float height, float fontSize) {
    engine::SceneObject& object = engine.CreateObject(std::string(name), &parent);
    auto& layout = object.AddBehaviour<engine::RectLayout>();
    layout.anchorMin = engine::Vec2(0.0f, 1.0f);
    layout.anchorMax = engine::Vec2(1.0f, 1.0f);
    layout.pivot = engine::Vec2(0.5f, 1.0f);
    layout.offset = engine::Vec2(0.0f, -top);
    layout.size = engine::Vec2(-80.0f, height); // 40 reference pixels of margin each side
    auto& label = object.AddBehaviour<engine::TextLabel>();
    label.fontSize = fontSize;
    label.alignment = engine::TextAlignment::TopLeft;
    return label;
}

} // namespace

// Builds the text word by word: `column` counts the characters on the line in progress and `lines`
// the breaks made so far. Runs of spaces shrink to one and leading spaces vanish, so indentation
// in the errors is lost. After 30 breaks both loops stop and the remaining text is dropped without
// a mark.
std::string WrapForScreen(std::string_view errors) {
    std::string wrapped;
    std::size_t lines = 0;
    std::size_t column = 0;
    auto breakLine = [&] {
        wrapped += '\n';
        column = 0;
        ++lines;
    };
    std::size_t at = 0;
    while (at < errors.size() && lines < MaxLines) {
        if (errors[at] == '\n') {
            // Blank lines add nothing: "a", an empty line and "b" come out as two adjacent lines.
            if (column > 0) breakLine();
            ++at;
            continue;
        }
        if (errors[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = errors.find_first_of(" \n", at);
        if (end == std::string_view::npos) end = errors.size();
        std::string_view word = errors.substr(at, end - at);
        while (!word.empty() && lines < MaxLines) {
            const std::size_t room = ContentErrorLineLength - column - (column > 0 ? 1 : 0);
            if (word.size() > room && column > 0) {
                // The word is tried again uncut on the fresh line, so only a word longer than 44
                // characters gets split below.
                breakLine();
                continue;
            }
            // For a word of 50 characters whose last slash among the first 44 is at index 40,
            // `cut` becomes 41: the slash ends this line and 9 characters move to the next. A
            // slash at index 0 is passed over, since cutting there would leave a line holding
            // nothing else.
            std::size_t cut = std::min(word.size(), room);
            // A word longer than a line (a JSON pointer) is broken after a slash where it can be.
            if (const std::size_t slash = word.substr(0, cut).rfind('/');
                cut < word.size() && slash != std::string_view::npos && slash > 0)
                cut = slash + 1;
            const std::string_view part = word.substr(0, cut);
            if (column > 0) {
                wrapped += ' ';
                ++column;
            }
            wrapped += part;
            column += part.size();
            word.remove_prefix(part.size());
            if (!word.empty()) breakLine();
        }
        at = end;
    }
    // A break is left over when the input ends with a line end or the line limit stopped the
    // loops.
    while (!wrapped.empty() && wrapped.back() == '\n')
        wrapped.pop_back();
    return wrapped;
}

engine::SceneObject& ShowContentErrorScreen(engine::Engine& engine, std::string_view errors) {
    engine::SceneObject& root = engine.CreateObject("ContentErrorScreen");
    auto& canvas = root.AddBehaviour<engine::Canvas>();
    canvas.sortOrder = std::numeric_limits<int>::max(); // above every screen of the game

    engine::SceneObject& backdrop = engine.CreateObject("Backdrop", &root);
    backdrop.AddBehaviour<engine::RectLayout>().StretchToParent();
    auto& image = backdrop.AddBehaviour<engine::Image>();
    image.colour = engine::Colour{0.08f, 0.08f, 0.1f, 1.0f};
    image.catchesPointer = true; // nothing under it takes a tap any more

    engine::TextLabel& title = AddLabel(engine, root, "Title", 120.0f, 70.0f, 56.0f);
    title.text = std::string(Title);
    title.colour = engine::Colour{1.0f, 0.4f, 0.35f, 1.0f};
    engine::TextLabel& hint = AddLabel(engine, root, "Hint", 210.0f, 50.0f, 34.0f);
    hint.text = WrapForScreen(Hint);
    hint.colour = engine::Colour{0.85f, 0.85f, 0.85f, 1.0f};
    engine::TextLabel& message = AddLabel(engine, root, "Message", 330.0f, 1500.0f, 38.0f);
    message.text = WrapForScreen(errors);
    message.colour = engine::Colour{1.0f, 1.0f, 1.0f, 1.0f};
    return root;
}

} // namespace app
