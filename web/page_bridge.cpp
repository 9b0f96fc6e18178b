// The browser's frame loop for the windowed run, and the page's read-only view of the game.
#include "web/page_bridge.h"

#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/render_data/screen.h"
#include "engine/storage/storage.h"
#include "engine/ui/ui_module.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/save/save_manager.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>

namespace web {
namespace {

/// The page's one running game.
struct PageGame {
    app::GameSession* session = nullptr;
    std::function<std::optional<int>()> frame;
    std::function<void()> end;
    /// The bot's eyes without its hands: it finds targets and controls, and its finger is
    /// attached to nothing.
    engine::ScriptedPointerSource unattachedFinger;
    std::optional<app::AutoplayBot> spotter;
    std::string answer; ///< the last state handed to the page (it reads it before the next)
    /// The share of the canvas's width or height that each edge keeps for the phone (a notch,
    /// rounded corners, the home bar), as the page last read it from CSS.
    engine::SafeInsets safeShares;
};

PageGame& Game() {
    static PageGame game;
    return game;
}

/// The safe area in the screen's pixels before every frame: the canvas may have been resized
/// since the page told its shares (the window follows the canvas within the frame).
void ApplySafeArea(PageGame& game) {
    engine::Engine& engine = game.session->GetEngine();
    const engine::Vec2 size = engine.Module<engine::Screen>().Size();
    const engine::SafeInsets& share = game.safeShares;
    engine.Module<engine::UiModule>().SetSafeInsets({.left = share.left * size.x,
                                                     .right = share.right * size.x,
                                                     .bottom = share.bottom * size.y,
                                                     .top = share.top * size.y});
}

void OnAnimationFrame(void*) {
    PageGame& game = Game();
    if (game.session) ApplySafeArea(game);
    const std::optional<int> status = game.frame();
    if (!status) return;
    emscripten_cancel_main_loop();
    game.spotter.reset();
    game.session = nullptr;
    std::function<void()> end = std::move(game.end);
    game.frame = nullptr;
    end();
    const std::string told =
        "if (Module.onGameEnded) Module.onGameEnded(" + std::to_string(*status) + ")";
    emscripten_run_script(told.c_str());
}

nlohmann::json Point(const engine::Vec2& p) {
    return nlohmann::json::array({p.x, p.y});
}

} // namespace

void RunFrames(app::GameSession& session, std::function<std::optional<int>()> frame,
               std::function<void()> end) {
    PageGame& game = Game();
    game.session = &session;
    game.frame = std::move(frame);
    game.end = std::move(end);
    game.spotter.emplace(session.GetEngine(), game.unattachedFinger, app::BotSettings{});
    emscripten_set_main_loop_arg(OnAnimationFrame, nullptr, 0, 0);
}

} // namespace web

/// The game as the page sees it, as JSON: frame, screen size (pixels), level starts and ends,
/// kills on the current level, money, the saved document, the safe insets (pixels: left, right,
/// bottom, top), the screen control that takes a tap now and the enemies one could throw at
/// (points in pixels from the bottom-left).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tapstrike_page_state() {
    web::PageGame& game = web::Game();
    nlohmann::json state = nlohmann::json::object();
    state["running"] = game.session != nullptr;
    if (game.session) {
        engine::Engine& engine = game.session->GetEngine();
        const app::RunTally& tally = game.session->Tally();
        const game::GameplayAnalytics* analytics = game::GameplayAnalytics::Existing();
        state["frame"] = engine.GetTime().FrameCount();
        state["screen"] = web::Point(engine.Module<engine::Screen>().Size());
        state["levelStarts"] = tally.levelStarts;
        state["levelsWon"] = tally.levelsWon;
        state["levelsLost"] = tally.levelsLost;
        state["killsOnLevel"] = analytics ? analytics->enemiesKilledOnLevel : 0;
        state["money"] = game.session->Money();
        state["saved"] = engine.Module<engine::Storage>()
                             .Store()
                             .GetText(game::SaveManager::GameDataKey)
                             .value_or("");
        const engine::SafeInsets& safe = engine.Module<engine::UiModule>().GetSafeInsets();
        state["safeInsets"] = {safe.left, safe.right, safe.bottom, safe.top};
        state["control"] = nullptr;
        if (const auto control = game.spotter->ControlOnTop())
            state["control"] = {{"key", control->key}, {"point", web::Point(control->point)}};
        nlohmann::json targets = nlohmann::json::array();
        for (const engine::Vec2& point : game.spotter->TargetPoints())
            targets.push_back(web::Point(point));
        state["targets"] = std::move(targets);
    }
    game.answer = state.dump();
    return game.answer.c_str();
}

/// The page's word on the safe area: the share of the canvas's width (left, right) or height
/// (bottom, top) that each edge keeps for the phone, from CSS env(safe-area-inset-*). Each share
/// is kept within 0..0.5; anything else (NaN among it) counts as none.
extern "C" EMSCRIPTEN_KEEPALIVE void tapstrike_set_safe_area(float left, float right, float bottom,
                                                             float top) {
    const auto share = [](float v) { return v > 0.0f ? std::min(v, 0.5f) : 0.0f; };
    web::Game().safeShares = {
        .left = share(left), .right = share(right), .bottom = share(bottom), .top = share(top)};
}
