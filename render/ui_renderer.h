#pragma once
// Draws the engine's UI widgets through Dear ImGui draw lists: images as shapes or sprites with
// their horizontal and radial fills, labels in DejaVu at sizes scaled to the screen, all with
// their canvas groups' alpha; and owns the ImGui context the developer panel and the advert
// view draw into. Screen rectangles arrive bottom-left based and are flipped to ImGui's top-left.

#include "engine/assets/colour.h"
#include "engine/math/math.h"

#include <future>
#include <memory>
#include <string>

struct ImDrawList;
struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;
union SDL_Event;

namespace engine {
class Engine;
class Image;
class TextLabel;
struct UiRect;
} // namespace engine

namespace render {

class TextureCache;

struct UiRendererDef {
    std::string fontFile; ///< the widgets' font; empty: DejaVu Sans Bold from fonts-dejavu-core
    std::string panelFontFile; ///< the developer panel's; empty: DejaVu Sans
    float panelFontPixels = 16.0f;
};

/// The glyph atlas of the widget and panel fonts (the widget font at 64 px takes 15-20 ms to
/// rasterise), built on a thread of its own from construction, so that it can be under way
/// while the window opens. Start it while no ImGui context is in use on another thread: the
/// library's allocation counter is not guarded.
class FontAtlasBuild {
public:
    explicit FontAtlasBuild(const UiRendererDef& def);
    ~FontAtlasBuild();
    FontAtlasBuild(const FontAtlasBuild&) = delete; // its thread fills it
    FontAtlasBuild& operator=(const FontAtlasBuild&) = delete;

    struct Fonts {
        std::unique_ptr<ImFontAtlas> atlas; ///< rasterised, its RGBA pixels made
        ImFont* widget = nullptr;           ///< null when its file could not be read
        ImFont* panel = nullptr;
    };
    /// Waits for the atlas and hands it over (once).
    [[nodiscard]] Fonts Take();
    /// What it was started with.
    [[nodiscard]] const UiRendererDef& Def() const noexcept { return def; }

private:
    UiRendererDef def;
    std::future<Fonts> building;
};

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete; // owns the ImGui context
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Makes the ImGui context, loads the fonts and the GLES 3 back end. False with `error`
    /// naming the font file when it cannot be read. `fonts`: their atlas, when it was started
    /// earlier with the same files; null builds it here.
    [[nodiscard]] bool Initialise(const UiRendererDef& def, std::string& error,
                                  std::shared_ptr<FontAtlasBuild> fonts = nullptr);

    // --- one frame ---
    /// Starts an ImGui frame for a screen of `width`×`height` pixels.
    void BeginFrame(int width, int height, float deltaSeconds);
    /// Draws every visible widget of the engine, back to front, under any ImGui window.
    void DrawWidgets(engine::Engine& engine, TextureCache& textures);
    /// Renders what was drawn this frame into the bound framebuffer.
    void EndFrame();

    /// Passes a window event to ImGui; true when ImGui wants it for itself (the mouse is over
    /// the developer panel, or a field being typed in). A button press whose place the last frame
    /// did not see (it came with a move) is not claimed: the caller judges it by the panel's rect.
    bool HandleEvent(const SDL_Event& event, float pixelsPerPoint);

    // --- drawing helpers for the advert view ---
    [[nodiscard]] ImFont* WidgetFont() const noexcept { return widgetFont; }
    /// Draw calls of the last rendered frame.
    [[nodiscard]] int DrawCalls() const noexcept { return drawCalls; }

    void DrawImage(ImDrawList& list, const engine::Image& image, const engine::UiRect& rect,
                   TextureCache& textures) const;
    void DrawText(ImDrawList& list, const engine::TextLabel& label, const engine::UiRect& rect,
                  float scale) const;

private:
    std::unique_ptr<ImFontAtlas> atlas; ///< the context's fonts; outlives it
    ImGuiContext* context = nullptr;
    ImFont* widgetFont = nullptr;
    ImFont* panelFont = nullptr;
    int screenHeight = 0;
    int drawCalls = 0;
    bool backendReady = false;
    // This ImGui version reads only the buttons' state at each new frame, so a press and its
    // release between two frames (a quick click) would never be seen; such a release is held
    // back until a frame has seen the press.
    bool pressedSinceFrame[3] = {};
    bool releaseHeldBack[3] = {};
    // Where the mouse was when ImGui last worked out what it hovers: its capture flag is only
    // about that place.
    float framedMouse[2] = {-1e30f, -1e30f};
};

/// The colour of the outline round a label's letters: near-black for light text, white for
/// dark, whichever stands further from the text (its alpha is the text's).
[[nodiscard]] engine::Colour TextOutlineColour(const engine::Colour& text);
/// The outline's width in pixels for letters `pixels` high.
[[nodiscard]] float TextOutlineWidth(float pixels);
/// Relative luminance of an sRGB colour (0 black .. 1 white), as contrast ratios use it.
[[nodiscard]] float RelativeLuminance(const engine::Colour& colour);

/// The font atlas holds the widget font at this size; labels scale it to theirs.
inline constexpr float WidgetFontAtlasPixels = 64.0f;

} // namespace render
