// The windowed advert: timing, taps and drawing.
#include "render/window_ad_presenter.h"

#include "engine/core/assert.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace render {

// Runs one advert at a time on screen from a small shared state. Begin resets that state, Tap only
// records what the viewer pressed, and Advance moves the clock, reports the clicks and decides
// whether the advert closes. Draw and the queries read the same state without changing it, so
// nothing closes and the countdown stands still until Advance is called. Begin asserts that the
// previous advert has finished, which Advance reports exactly once. Taps use a bottom-left origin
// while Draw paints from the top left, so the close control is flipped vertically before it is
// drawn.
void WindowAdPresenter::Begin(const sdk::AdPresentation& advert) {
    ENGINE_ASSERT(!presenting,
                  "WindowAdPresenter: Begin while an advert is presented; wait for the "
                  "finished progress first");
    current = advert;
    elapsedSeconds = 0.0;
    presenting = true;
    closeAsked = false;
    pendingClicks = 0;
}

bool WindowAdPresenter::IsClosable() const noexcept {
    if (!presenting) return false;
    if (current.format == sdk::AdFormat::Interstitial) {
        // The smaller of the two times wins, so a short advert never outlasts its own end: with a
        // wait of 3 s, a 5 s advert is closable at 3 s and a 2 s advert at 2 s.
        return elapsedSeconds >=
               std::min(def.interstitialClosableAfterSeconds, current.durationSeconds);
    }
    return elapsedSeconds >= current.durationSeconds;
}

double WindowAdPresenter::SecondsLeft() const noexcept {
    return presenting ? std::max(0.0, current.durationSeconds - elapsedSeconds) : 0.0;
}

sdk::AdPresentationProgress WindowAdPresenter::Advance(double realSeconds) {
    sdk::AdPresentationProgress progress;
    if (!presenting) return progress;
    // A negative step counts as zero, so the countdown never runs backwards.
    elapsedSeconds += std::max(0.0, realSeconds);
    // Clicks are handed over once and then cleared. This happens before the closing check, so
    // clicks made just before the close still arrive with the finished progress.
    progress.clicks = pendingClicks;
    pendingClicks = 0;
    // Taken from the clock, not from the reason for closing: a 5 s interstitial closed at 3 s
    // reports watchedToEnd false, and one closed by a tap at 6 s reports true.
    const bool ended = elapsedSeconds >= current.durationSeconds;
    if ((closeAsked && IsClosable()) || (ended && def.closesByItself)) {
        presenting = false;
        progress.finished = true;
        progress.watchedToEnd = ended;
    }
    // A close request lasts for one Advance. A tap that comes too early is dropped here, so the
    // viewer has to tap again once the control answers.
    closeAsked = false;
    return progress;
}

engine::UiRect WindowAdPresenter::CloseControlRect(const engine::Vec2& screenSize) noexcept {
    // The control is 11% of the shorter screen side but at least 44 pixels. On 540 x 960 the side
    // is 59.4 and the margin 20.79, so the square spans x 459.81 to 519.21 and y 879.81 to 939.21.
    const float side = std::max(44.0f, 0.11f * std::min(screenSize.x, screenSize.y));
    const float margin = side * 0.35f;
    return {{screenSize.x - margin - side, screenSize.y - margin - side},
            {screenSize.x - margin, screenSize.y - margin}};
}

void WindowAdPresenter::Tap(const engine::Vec2& pixels, const engine::Vec2& screenSize) {
    if (!presenting) return;
    // A tap on the control is never counted as a click, even while the advert can't be closed yet.
    if (CloseControlRect(screenSize).Contains(pixels)) {
        closeAsked = true;
    } else {
        ++pendingClicks;
    }
}

void WindowAdPresenter::Draw(ImDrawList& list, ImFont* font, const engine::Vec2& screenSize) const {
    if (!presenting) return;
    const float w = screenSize.x, h = screenSize.y;
    const float t = static_cast<float>(elapsedSeconds);
    // A bright animated backdrop: two diagonal colour bands drifting, and bouncing discs.
    list.AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(w, h), IM_COL32(255, 122, 89, 255),
                                 IM_COL32(255, 196, 61, 255), IM_COL32(92, 201, 245, 255),
                                 IM_COL32(146, 96, 235, 255));
    for (int i = 0; i < 6; ++i) {
        // Each disc has its own speed and starting offset, so the six don't bounce in step.
        const float phase =
            t * (0.6f + 0.15f * static_cast<float>(i)) + static_cast<float>(i) * 1.7f;
        // The centres spread from 15% to 85% of the width and swing between 37% and 73% of the
        // height.
        const ImVec2 centre(w * (0.15f + 0.14f * static_cast<float>(i)),
                            h * (0.55f + 0.18f * std::sin(phase)));
        list.AddCircleFilled(centre, w * (0.05f + 0.012f * static_cast<float>(i % 3)),
                             IM_COL32(255, 255, 255, 70), 32);
    }
    const float unit = std::min(w, h);
    const std::string headline = current.format == sdk::AdFormat::Rewarded ? "+ REWARD" : "AD";
    const float headlineSize = unit * 0.16f;
    const ImVec2 headlineExtent = font->CalcTextSizeA(headlineSize, 1e9f, 0.0f, headline.c_str());
    // The shadow goes first, 3 pixels right and down, so that the white text covers it.
    list.AddText(font, headlineSize, ImVec2((w - headlineExtent.x) * 0.5f + 3, h * 0.3f + 3),
                 IM_COL32(0, 0, 0, 60), headline.c_str());
    list.AddText(font, headlineSize, ImVec2((w - headlineExtent.x) * 0.5f, h * 0.3f),
                 IM_COL32(255, 255, 255, 255), headline.c_str());

    // The close control: a ring that empties as the advert plays, the seconds left inside it,
    // and the cross once it may be closed.
    const engine::UiRect r = CloseControlRect(screenSize);
    // The rectangle has y growing upwards and ImGui has y growing downwards, hence h minus the
    // centre. Without the flip the control would be drawn at the bottom while taps still hit the
    // top.
    const ImVec2 centre(r.Centre().x, h - r.Centre().y);
    const float radius = r.Size().x * 0.5f;
    list.AddCircleFilled(centre, radius, IM_COL32(0, 0, 0, 150), 40);
    // A zero duration would divide by zero, so it counts as an empty ring.
    const float share = current.durationSeconds > 0.0
                            ? static_cast<float>(SecondsLeft() / current.durationSeconds)
                            : 0.0f;
    if (share > 0.0f) {
        // Minus a quarter turn points up; with y growing downwards, larger angles run clockwise. A
        // share of 0.5 ends the arc at the bottom.
        const float start = -1.5707963f; // from the top, clockwise on screen
        list.PathArcTo(centre, radius * 0.86f, start, start + share * 6.2831853f, 40);
        list.PathStroke(IM_COL32(255, 255, 255, 230), false, radius * 0.14f);
    }
    if (IsClosable()) {
        const float k = radius * 0.38f;
        list.AddLine(ImVec2(centre.x - k, centre.y - k), ImVec2(centre.x + k, centre.y + k),
                     IM_COL32(255, 255, 255, 255), radius * 0.16f);
        list.AddLine(ImVec2(centre.x - k, centre.y + k), ImVec2(centre.x + k, centre.y - k),
                     IM_COL32(255, 255, 255, 255), radius * 0.16f);
    } else {
        // Rounded up, so 0.2 s left still shows 1. The number counts to the advert's end, not to
        // when it may be closed: a 5 s interstitial with a 3 s wait shows 5, 4, 3 and then the
        // cross.
        const std::string seconds = std::to_string(static_cast<int>(std::ceil(SecondsLeft())));
        const float size = radius * 1.0f;
        const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, seconds.c_str());
        list.AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f),
                     IM_COL32(255, 255, 255, 255), seconds.c_str());
    }
}

} // namespace render
