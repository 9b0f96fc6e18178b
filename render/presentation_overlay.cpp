// Screen edges and floating texts of the presentation, on ImGui's draw list.
#include "render/presentation_overlay.h"

#include "engine/render_data/camera.h"
#include "engine/render_data/presentation.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace render {

namespace {

ImU32 Rgba(float r, float g, float b, float a) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, std::clamp(a, 0.0f, 1.0f)));
}

/// A band along each edge of the screen, `colour` at the edge fading to nothing inwards.
void EdgeGlow(ImDrawList& list, float w, float h, float band, float r, float g, float b,
              float alpha) {
    if (alpha <= 0.0f || band <= 0.0f) return;
    const ImU32 edge = Rgba(r, g, b, alpha), clear = Rgba(r, g, b, 0.0f);
    list.AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(w, band), edge, edge, clear, clear);
    list.AddRectFilledMultiColor(ImVec2(0, h - band), ImVec2(w, h), clear, clear, edge, edge);
    list.AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(band, h), edge, clear, clear, edge);
    list.AddRectFilledMultiColor(ImVec2(w - band, 0), ImVec2(w, h), clear, edge, edge, clear);
}

void FloatingTexts(ImDrawList& list, ImFont* font, const engine::Presentation& shown,
                   const engine::Camera& camera, float h) {
    for (const engine::FloatingText& text : shown.Texts()) {
        const float age = shown.AgeOf(text);
        const float rise = 1.0f - (1.0f - age) * (1.0f - age); // quick, then slowing
        const engine::Vec3 at =
            text.position + engine::Vec3(0.0f, shown.Def().textRiseUnits * rise, 0.0f);
        const engine::Vec3 screen = camera.WorldToScreenPoint(at);
        if (screen.z <= 0.0f) continue;
        // A pop as it appears, then a fade over its last part.
        const float pop = age < 0.12f ? 0.6f + 0.55f * (age / 0.12f)
                                      : 1.0f + 0.15f * std::max(0.0f, 1.0f - (age - 0.12f) / 0.1f);
        const float alpha = age < 0.6f ? 1.0f : 1.0f - (age - 0.6f) / 0.4f;
        const float pixels = std::max(12.0f, 0.042f * h * pop);
        const ImVec2 size = font->CalcTextSizeA(pixels, 1e9f, 0.0f, text.text.c_str());
        const float x = screen.x - size.x * 0.5f, y = (h - screen.y) - size.y * 0.5f;
        // A dark rim all round keeps the gold readable on sky, walls and cubes alike.
        const float rim = std::max(1.5f, pixels * 0.07f);
        const ImU32 dark = Rgba(0.16f, 0.08f, 0.0f, 0.9f * alpha);
        for (int i = 0; i < 8; ++i) {
            const float angle = static_cast<float>(i) * 0.7853982f;
            list.AddText(font, pixels, ImVec2(x + rim * std::cos(angle), y + rim * std::sin(angle)),
                         dark, text.text.c_str());
        }
        list.AddText(font, pixels, ImVec2(x, y), Rgba(1.0f, 0.86f, 0.22f, alpha),
                     text.text.c_str());
    }
}

} // namespace

void DrawPresentationOverlay(ImDrawList& list, ImFont* font, const engine::Presentation& shown,
                             const engine::Camera* camera, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float side = std::min(w, h);
    // Slow motion darkens the edges a little: the moment is held, not the game paused.
    if (const float slow = shown.SlowMotionShare(); slow > 0.0f) {
        list.AddRectFilled(ImVec2(0, 0), ImVec2(w, h), Rgba(0.10f, 0.14f, 0.30f, 0.12f * slow));
        EdgeGlow(list, w, h, 0.30f * side, 0.02f, 0.02f, 0.08f, 0.72f * slow);
    }
    // A blow coming: red at the edges, pulsing faster and stronger as it nears.
    if (const float threat = shown.Threat(); threat > 0.0f) {
        const float hertz = 1.4f + 3.0f * threat;
        const float pulse =
            0.5f + 0.5f * std::sin(static_cast<float>(shown.Now()) * hertz * 6.2831853f);
        EdgeGlow(list, w, h, (0.12f + 0.1f * threat) * side, 0.92f, 0.04f, 0.03f,
                 threat * (0.45f + 0.35f * pulse));
    }
    if (camera != nullptr && font != nullptr) FloatingTexts(list, font, shown, *camera, h);
}

} // namespace render
