#pragma once
// The advert stand-in as a viewer sees it in the windowed app: a full-screen advert over the game
// with its own countdown ring and a close control. Interstitials may be closed after a short
// wait; rewarded adverts only once the countdown has run out. Taps on the advert body count as
// clicks. Unattended runs (screenshots, benchmarks) let it close by itself at the end.

#include "engine/math/math.h"
#include "engine/ui/ui_rect.h"
#include "sdk/ads/ad_presenter.h"

struct ImDrawList;
struct ImFont;

namespace render {

struct WindowAdPresenterDef {
    double interstitialClosableAfterSeconds = 3.0; ///< the close control's wait on interstitials
    bool closesByItself = false;                   ///< closes at the end without a tap
};

class WindowAdPresenter final : public sdk::AdPresenter {
public:
    explicit WindowAdPresenter(const WindowAdPresenterDef& def = {}) : def(def) {}

    void Begin(const sdk::AdPresentation& advert) override;
    [[nodiscard]] sdk::AdPresentationProgress Advance(double realSeconds) override;

    [[nodiscard]] bool IsPresenting() const noexcept { return presenting; }
    /// True once the close control answers a tap.
    [[nodiscard]] bool IsClosable() const noexcept;
    /// Seconds until the advert has played to its end.
    [[nodiscard]] double SecondsLeft() const noexcept;

    // --- the view ---
    /// A tap at `pixels` (bottom-left origin) on a screen of `screenSize`: the close control
    /// asks to close, anywhere else is a click on the advert. Ignored while not presenting.
    void Tap(const engine::Vec2& pixels, const engine::Vec2& screenSize);
    /// Where the close control sits on a screen of `screenSize` (bottom-left origin).
    [[nodiscard]] static engine::UiRect CloseControlRect(const engine::Vec2& screenSize) noexcept;
    /// Draws the advert over everything.
    void Draw(ImDrawList& list, ImFont* font, const engine::Vec2& screenSize) const;

private:
    WindowAdPresenterDef def;
    sdk::AdPresentation current;
    double elapsedSeconds = 0.0;
    bool presenting = false;
    bool closeAsked = false;
    int pendingClicks = 0;
};

} // namespace render
