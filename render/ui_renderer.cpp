// Widgets as ImGui draw list shapes.
#include "render/ui_renderer.h"

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_module.h"
#include "render/texture_cache.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace render {
namespace {

// Draws the engine's widgets as ImGui draw list shapes over OpenGL ES 3, and passes SDL input on
// to ImGui. Initialise takes a font atlas, prepared in the background by FontAtlasBuild or built
// on the spot, and creates the context. After that each frame runs BeginFrame, DrawWidgets and
// EndFrame in this order, with events going through HandleEvent between frames. BeginFrame stores
// the screen height that DrawImage and DrawText use to turn the engine's upward y into ImGui's
// downward one. It also shares the mouse button state with HandleEvent, so that quick clicks are
// not lost.
ImU32 ToImColour(const engine::Colour& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)));
}

ImTextureID TextureId(GLuint id) {
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id));
}

/// Characters the game's words and numbers may use: Latin-1, punctuation, arrows, ×, ✓.
const ImWchar* GlyphRanges() {
    // Inclusive first and last pairs, ended by 0. The array is static because ImGui keeps the
    // pointer and reads it when the atlas is built.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0x2190,
                                     0x21FF, 0x2212, 0x2212, 0x2713, 0x2717, 0};
    return ranges;
}

/// Point on the edge of the unit square seen from its centre at `turn` (clockwise from the top),
/// so a radial fill of a rectangle sweeps to its corners.
ImVec2 SquareEdge(float turn) {
    const float angle = turn * 6.2831853f;
    const float dx = std::sin(angle), dy = std::cos(angle);
    // Stretches the direction until its longer component reaches half a side. Turn 0 gives (0.5,
    // 1), the middle of the top edge; turn 0.125 has dx = dy = 0.707, so t = 0.707 and the point
    // is the corner (1, 1). Sine and cosine are not zero together, so the division holds.
    const float t = 0.5f / std::max(std::abs(dx), std::abs(dy));
    return ImVec2(0.5f + dx * t, 0.5f + dy * t); // y up in the unit square
}

/// `def` with the default font files where it names none.
UiRendererDef WithDefaultFonts(UiRendererDef def) {
    if (def.fontFile.empty()) def.fontFile = TAPSTRIKE_DEFAULT_FONT;
    if (def.panelFontFile.empty()) def.panelFontFile = TAPSTRIKE_DEFAULT_PANEL_FONT;
    return def;
}

} // namespace

// The outline takes the text's alpha, so that both fade together.
engine::Colour TextOutlineColour(const engine::Colour& text) {
    const float light = RelativeLuminance(text);
    // Against black a colour reaches (L + 0.05) / 0.05, against white 1.05 / (L + 0.05): take
    // whichever outline gives more.
    const bool darkOutline = (light + 0.05f) / 0.05f >= 1.05f / (light + 0.05f);
    return darkOutline ? engine::Colour{0.04f, 0.04f, 0.07f, text.a}
                       : engine::Colour{1.0f, 1.0f, 1.0f, text.a};
}

float TextOutlineWidth(float pixels) {
    // The floor of 2 pixels holds up to a text size of about 26; at 40 pixels the outline is 3
    // wide.
    return std::max(2.0f, pixels * 0.075f);
}

// Undoes the sRGB curve for each channel, then weighs the linear values. The weights add up to 1,
// so black gives 0 and white gives 1, the range TextOutlineColour's ratios expect.
float RelativeLuminance(const engine::Colour& c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

FontAtlasBuild::FontAtlasBuild(const UiRendererDef& given) : def(WithDefaultFonts(given)) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    constexpr std::launch how = std::launch::deferred; // no threads: built when taken
#else
    constexpr std::launch how = std::launch::async;
#endif
    // The task captures its own copy of the definition, so it reads nothing from this object while
    // it runs. A font whose file is missing stays out of the atlas, and Initialise tests for that.
    building = std::async(how, [files = def] {
        Fonts fonts;
        fonts.atlas = std::make_unique<ImFontAtlas>();
        ImFontConfig config;
        config.OversampleH = 2;
        std::error_code ec;
        // A missing file is the caller's to report; the library would only assert.
        if (std::filesystem::is_regular_file(files.panelFontFile, ec)) {
            fonts.panel = fonts.atlas->AddFontFromFileTTF(
                files.panelFontFile.c_str(), files.panelFontPixels, &config, GlyphRanges());
        }
        if (std::filesystem::is_regular_file(files.fontFile, ec)) {
            fonts.widget = fonts.atlas->AddFontFromFileTTF(
                files.fontFile.c_str(), WidgetFontAtlasPixels, &config, GlyphRanges());
        }
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // Called for its effect: it rasterises the glyphs now, on this task, and the atlas keeps
        // the result. The three locals are dropped.
        fonts.atlas->GetTexDataAsRGBA32(&pixels, &width, &height); // what the back end uploads
        return fonts;
    });
}

FontAtlasBuild::~FontAtlasBuild() {
    // Take leaves the future invalid, and waiting on an invalid one is undefined.
    if (building.valid()) building.wait();
}

// Blocks until the atlas is finished and moves it out. Call it once per build: the future holds
// nothing afterwards.
FontAtlasBuild::Fonts FontAtlasBuild::Take() {
    return building.get();
}

// The back end goes first, because its shutdown works on the current context and its GL objects.
// The atlas was lent to the context, so it has to live until the context is destroyed.
UiRenderer::~UiRenderer() {
    if (context == nullptr) return;
    ImGui::SetCurrentContext(context);
    if (backendReady) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context);
}

bool UiRenderer::Initialise(const UiRendererDef& def, std::string& error,
                            std::shared_ptr<FontAtlasBuild> fonts) {
    const UiRendererDef files = WithDefaultFonts(def);
    const std::string& fontFile = files.fontFile;
    const std::string& panelFile = files.panelFontFile;
    // Checked before any font is taken, so that the error can name the missing file; the build
    // itself would just skip it.
    for (const std::string& f : {fontFile, panelFile}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(f, ec)) {
            error = "ui: the font file " + f +
                    " does not exist (install fonts-dejavu-core or pass --font)";
            return false;
        }
    }
    // A prepared build serves only if it was made from the same two files and panel size. The
    // widget font's atlas size is a constant and needs no comparison. Otherwise a new build starts
    // here and Take waits for all of it.
    const bool sameFiles = fonts && fonts->Def().fontFile == fontFile &&
                           fonts->Def().panelFontFile == panelFile &&
                           fonts->Def().panelFontPixels == def.panelFontPixels;
    if (!sameFiles) fonts = std::make_shared<FontAtlasBuild>(def);
    FontAtlasBuild::Fonts built = fonts->Take();
    // The font pointers point into the atlas object. Moving its owner does not move the object, so
    // they stay good as long as the atlas lives.
    atlas = std::move(built.atlas);
    panelFont = built.panel;
    widgetFont = built.widget;
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext(atlas.get());
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the panel's layout is not saved between runs
    // An identity map, so that HandleEvent can index KeysDown by ImGuiKey directly.
    for (int key = 0; key < ImGuiKey_COUNT; ++key)
        io.KeyMap[key] = key;
    if (panelFont == nullptr || widgetFont == nullptr) {
        error = "ui: cannot load the fonts " + fontFile + " and " + panelFile;
        return false;
    }
    io.FontDefault = panelFont;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 8.0f;
    style.FrameRounding = 4.0f;
    backendReady = ImGui_ImplOpenGL3_Init("#version 300 es");
    if (!backendReady) {
        error = "ui: the ImGui OpenGL ES 3 back end did not start";
        return false;
    }
    return true;
}

void UiRenderer::BeginFrame(int width, int height, float deltaSeconds) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f); // we work in drawable pixels throughout
    // ImGui expects a positive time step, so a first or repeated frame time of 0 counts as 1/60 s.
    io.DeltaTime = deltaSeconds > 0.0f ? deltaSeconds : 1.0f / 60.0f;
    screenHeight = height;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // WantCaptureMouse was worked out for this position in NewFrame; HandleEvent compares against
    // it before trusting the flag.
    framedMouse[0] = io.MousePos.x;
    framedMouse[1] = io.MousePos.y;
    // This frame has seen the presses; the releases held back reach the next one.
    for (int button = 0; button < 3; ++button) {
        // Has to follow NewFrame. A press and release that both arrived since the last frame leave
        // MouseDown true for this one and false for the next, so ImGui sees a whole click.
        if (releaseHeldBack[button]) io.MouseDown[button] = false;
        releaseHeldBack[button] = false;
        pressedSinceFrame[button] = false;
    }
}

void UiRenderer::DrawWidgets(engine::Engine& engine, TextureCache& textures) {
    // The background list lies behind every ImGui window, so panels cover the widgets. Items are
    // painted in list order, later ones on top, and an item's text goes over its own image.
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    for (const engine::UiDrawItem& item : engine.Module<engine::UiModule>().DrawList()) {
        if (item.image != nullptr) DrawImage(list, *item.image, item.rect, textures);
        if (item.text != nullptr) DrawText(list, *item.text, item.rect, item.scale);
    }
}

void UiRenderer::EndFrame() {
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    // Counts the draw commands of all lists, widgets and panels together, for this frame alone.
    drawCalls = 0;
    for (int i = 0; i < data->CmdListsCount; ++i)
        drawCalls += data->CmdLists[i]->CmdBuffer.Size;
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

void UiRenderer::DrawImage(ImDrawList& list, const engine::Image& image, const engine::UiRect& rect,
                           TextureCache& textures) const {
    const engine::Colour colour = image.EffectiveColour();
    // An empty fill hides the image just when a fill method is set; with None the amount is
    // ignored.
    if (colour.a <= 0.0f ||
        (image.fillAmount <= 0.0f && image.fillMethod != engine::FillMethod::None))
        return;
    const float h = static_cast<float>(screenHeight);
    // ImGui's y grows downwards: the top-left corner is (min.x, H - max.y).
    ImVec2 topLeft(rect.min.x, h - rect.max.y), bottomRight(rect.max.x, h - rect.min.y);
    const ImU32 tint = ToImColour(colour);

    // A sprite wins over the shape. If it cannot be read, Sprite returns 0 and the image falls
    // back to its own shape.
    GLuint texture = image.sprite ? textures.Sprite(image.sprite->file) : 0;
    const engine::UiShape shape = texture != 0 ? engine::UiShape::Rectangle : image.shape;
    const bool plainRect =
        texture == 0 && (shape == engine::UiShape::Rectangle || shape == engine::UiShape::None);
    // Rectangles, rounded boxes and circles are drawn as geometry below; the other shapes need
    // their mask as a texture.
    if (texture == 0 && !plainRect && shape != engine::UiShape::RoundedBox &&
        shape != engine::UiShape::Circle) {
        texture = textures.ShapeMask(shape);
    }

    if (image.fillMethod == engine::FillMethod::Radial && image.fillAmount < 1.0f) {
        // A fan from the centre, clockwise from the top: the countdown rings.
        if (texture == 0)
            texture = textures.ShapeMask(shape == engine::UiShape::None ? engine::UiShape::Rectangle
                                                                        : shape);
        const float amount = engine::Clamp01(image.fillAmount);
        // A full turn would take 64 triangles: half a turn takes 32, and 0.01 is raised from 1 to
        // 3.
        const int steps = std::max(3, static_cast<int>(std::ceil(amount * 64.0f)));
        const ImVec2 size(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
        // The top edge, y = 1, lands on topLeft.y and on texture row v = 0, so the picture stays
        // upright.
        auto place = [&](ImVec2 uvUp) { // unit square with y up -> screen point and texture uv
            return std::pair(ImVec2(topLeft.x + uvUp.x * size.x, bottomRight.y - uvUp.y * size.y),
                             ImVec2(uvUp.x, 1.0f - uvUp.y));
        };
        list.PushTextureID(TextureId(texture));
        // The reservation has to match exactly what the loop writes: three vertices and three
        // indices per step.
        list.PrimReserve(steps * 3, steps * 3);
        const auto [centre, centreUv] = place(ImVec2(0.5f, 0.5f));
        for (int i = 0; i < steps; ++i) {
            const auto [a, aUv] =
                place(SquareEdge(amount * static_cast<float>(i) / static_cast<float>(steps)));
            const auto [b, bUv] =
                place(SquareEdge(amount * static_cast<float>(i + 1) / static_cast<float>(steps)));
            // Read before the vertices are written, because each PrimWriteVtx advances the
            // counter.
            const ImDrawIdx base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
            list.PrimWriteVtx(centre, centreUv, tint);
            list.PrimWriteVtx(a, aUv, tint);
            list.PrimWriteVtx(b, bUv, tint);
            list.PrimWriteIdx(base);
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
        }
        list.PopTextureID();
        return;
    }

    ImVec2 uvMax(1.0f, 1.0f);
    bool clipped = false;
    if (image.fillMethod == engine::FillMethod::Horizontal && image.fillAmount < 1.0f) {
        // The shape keeps its place; only the part left of the fill line shows.
        list.PushClipRect(
            topLeft,
            ImVec2(topLeft.x + (bottomRight.x - topLeft.x) * engine::Clamp01(image.fillAmount),
                   bottomRight.y),
            true);
        clipped = true;
    }
    if (texture != 0) {
        list.AddImage(TextureId(texture), topLeft, bottomRight, ImVec2(0, 0), uvMax, tint);
    } else if (shape == engine::UiShape::RoundedBox) {
        // A fifth of the shorter side: a 200×50 box gets a radius of 10.
        const float radius = 0.2f * std::min(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
        list.AddRectFilled(topLeft, bottomRight, tint, radius);
    } else if (shape == engine::UiShape::Circle) {
        const ImVec2 centre((topLeft.x + bottomRight.x) * 0.5f, (topLeft.y + bottomRight.y) * 0.5f);
        const float rx = (bottomRight.x - topLeft.x) * 0.5f,
                    ry = (bottomRight.y - topLeft.y) * 0.5f;
        // AddCircleFilled has a single radius, so it serves boxes that are square to within a
        // pixel of radius. Others stretch the circle's mask into an ellipse.
        if (std::abs(rx - ry) < 1.0f) {
            list.AddCircleFilled(centre, rx, tint, 48);
        } else {
            list.AddImage(TextureId(textures.ShapeMask(shape)), topLeft, bottomRight, ImVec2(0, 0),
                          uvMax, tint);
        }
    } else {
        list.AddRectFilled(topLeft, bottomRight, tint);
    }
    // The clip stack is shared by the whole list; an unmatched push would cut off the widgets
    // after this one.
    if (clipped) list.PopClipRect();
}

void UiRenderer::DrawText(ImDrawList& list, const engine::TextLabel& label,
                          const engine::UiRect& rect, float scale) const {
    if (label.text.empty()) return;
    const engine::Colour colour = label.EffectiveColour();
    if (colour.a <= 0.0f) return;
    const float pixels = std::max(1.0f, label.fontSize * scale);
    // Measured at the size it will be drawn, with no width limit and no wrapping, so lines break
    // just where the text has line breaks.
    const ImVec2 size = widgetFont->CalcTextSizeA(pixels, 1e9f, 0.0f, label.text.c_str());
    const float h = static_cast<float>(screenHeight);
    const float left = rect.min.x, right = rect.max.x, top = h - rect.max.y,
                bottom = h - rect.min.y;
    using A = engine::TextAlignment;
    // Starts centred on both axes. The first switch then overrides x and the second y: TopLeft
    // changes both, Top only y, and a centred label neither.
    float x = (left + right - size.x) * 0.5f, y = (top + bottom - size.y) * 0.5f;
    switch (label.alignment) {
    case A::TopLeft:
    case A::Left:
    case A::BottomLeft:
        x = left;
        break;
    case A::TopRight:
    case A::Right:
    case A::BottomRight:
        x = right - size.x;
        break;
    default:
        break;
    }
    switch (label.alignment) {
    case A::TopLeft:
    case A::Top:
    case A::TopRight:
        y = top;
        break;
    case A::BottomLeft:
    case A::Bottom:
    case A::BottomRight:
        y = bottom - size.y;
        break;
    default:
        break;
    }
    // Every word is drawn inside an outline of the opposite lightness, so that it reads at
    // better than 4.5:1 whatever lies behind it (a bright sky, a coin-yellow prop): the outline
    // is what the letters stand against. A soft drop below it gives them some depth.
    const ImU32 ring = ToImColour(TextOutlineColour(colour));
    const float width = TextOutlineWidth(pixels);
    const float drop = std::max(1.0f, pixels * 0.06f);
    const engine::Colour shadow{0.0f, 0.0f, 0.0f, colour.a * 0.35f};
    // Painting order matters: shadow, then outline, then the letters on top. The extra `width`
    // pushes the shadow out below the outline; at 40 pixels it sits 2.4 to the right and 2.4 + 3 =
    // 5.4 down.
    list.AddText(widgetFont, pixels, ImVec2(x + drop, y + drop + width), ToImColour(shadow),
                 label.text.c_str());
    constexpr int Around = 12; // outline copies, evenly round a circle
    for (int i = 0; i < Around; ++i) {
        // Copies stand 30 degrees apart, each shifted by the outline width.
        const float angle = 6.2831853f * static_cast<float>(i) / Around;
        list.AddText(widgetFont, pixels,
                     ImVec2(x + width * std::cos(angle), y + width * std::sin(angle)), ring,
                     label.text.c_str());
    }
    list.AddText(widgetFont, pixels, ImVec2(x, y), ToImColour(colour), label.text.c_str());
}

// Records the event in ImGui's input state, and returns true when ImGui claims it, so that the
// caller can keep it from the game. Everything recorded takes effect in the next BeginFrame.
bool UiRenderer::HandleEvent(const SDL_Event& event, float pixelsPerPoint) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    auto at = [&](int x, int y) {
        // SDL reports window points while the display size is in drawable pixels: at 2 pixels per
        // point, x = 150 becomes 300.
        io.MousePos =
            ImVec2(static_cast<float>(x) * pixelsPerPoint, static_cast<float>(y) * pixelsPerPoint);
    };
    switch (event.type) {
    case SDL_MOUSEMOTION:
        at(event.motion.x, event.motion.y);
        return false; // the game follows the pointer too
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = -1;
        if (event.button.button == SDL_BUTTON_LEFT) button = 0;
        if (event.button.button == SDL_BUTTON_RIGHT) button = 1;
        if (event.button.button == SDL_BUTTON_MIDDLE) button = 2;
        if (button < 0) return false;
        at(event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            io.MouseDown[button] = true;
            pressedSinceFrame[button] = true;
            // A second press before the frame cancels the held release, otherwise BeginFrame would
            // lift a button that is down.
            releaseHeldBack[button] = false;
        } else if (pressedSinceFrame[button]) {
            releaseHeldBack[button] = true; // no frame has seen the press yet
        } else {
            io.MouseDown[button] = false;
        }
        // A press over a panel stays with the panel; a release always reaches the game too,
        // so that a press that began in the game ends there. The capture flag speaks for the
        // place the last frame saw; a press that came with a move elsewhere is the caller's
        // to judge.
        const bool hoverKnown = io.MousePos.x == framedMouse[0] && io.MousePos.y == framedMouse[1];
        return event.type == SDL_MOUSEBUTTONDOWN && hoverKnown && io.WantCaptureMouse;
    }
    case SDL_MOUSEWHEEL:
        // Added up, since several wheel events can arrive before one frame.
        io.MouseWheel += static_cast<float>(event.wheel.y);
        io.MouseWheelH += static_cast<float>(event.wheel.x);
        return io.WantCaptureMouse;
    case SDL_TEXTINPUT:
        io.AddInputCharactersUTF8(event.text.text);
        return io.WantTextInput;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        // Keys outside this list stay at -1 and leave KeysDown alone, but the modifiers below are
        // still refreshed.
        int key = -1;
        switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            key = ImGuiKey_Backspace;
            break;
        case SDLK_RETURN:
            key = ImGuiKey_Enter;
            break;
        case SDLK_TAB:
            key = ImGuiKey_Tab;
            break;
        case SDLK_LEFT:
            key = ImGuiKey_LeftArrow;
            break;
        case SDLK_RIGHT:
            key = ImGuiKey_RightArrow;
            break;
        case SDLK_UP:
            key = ImGuiKey_UpArrow;
            break;
        case SDLK_DOWN:
            key = ImGuiKey_DownArrow;
            break;
        case SDLK_DELETE:
            key = ImGuiKey_Delete;
            break;
        case SDLK_HOME:
            key = ImGuiKey_Home;
            break;
        case SDLK_END:
            key = ImGuiKey_End;
            break;
        default:
            break;
        }
        if (key >= 0) io.KeysDown[key] = down; // KeyMap maps every ImGuiKey to itself
        const SDL_Keymod mods = SDL_GetModState();
        io.KeyCtrl = (mods & KMOD_CTRL) != 0;
        io.KeyShift = (mods & KMOD_SHIFT) != 0;
        io.KeyAlt = (mods & KMOD_ALT) != 0;
        return io.WantCaptureKeyboard;
    }
    default:
        return false;
    }
}

} // namespace render
