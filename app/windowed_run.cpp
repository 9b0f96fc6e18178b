// The windowed run: window, view, sound, adverts through the window, the frame loop and
// screenshots.
#include "app/windowed_run.h"

#include "app/app_paths.h"
#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "app/game_view.h"
#include "engine/audio/audio_module.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "render/mixer_audio_backend.h"
#include "render/screenshot.h"
#include "render/view.h"
#include "render/virtual_display.h"
#include "render/window.h"
#include "render/window_ad_presenter.h"
#include "sdk/services/platform_services.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace app {
namespace {

constexpr int BadInput = 2;
constexpr int NoWindow = 1;
/// Screenshot runs step the fixed clock of headless runs, so a moment shows the same each time.
constexpr float ScreenshotFrameSeconds = 1.0f / 60.0f;

/// The screenshot's moment has come: `at` game seconds, or — when the game's clock stands still
/// (a paused menu) — as many seconds of the run plus a minute's grace.
/// The moment of a screenshot run: game seconds, plus the real seconds the game spent frozen
/// (time scale 0: the second-chance window, an advert), so that `--at` can reach a frozen scene.
double RunMoment(const engine::Time& time, double frozenSeconds) {
    return time.GameTime() + frozenSeconds;
}

bool ScreenshotDue(const engine::Time& time, double frozenSeconds, double at) {
    return RunMoment(time, frozenSeconds) + 1e-9 >= at || time.RealTime() >= at + 60.0;
}

} // namespace

int RunWindowed(const WindowedRunRequest& request) {
    const AppOptions& options = request.options;
    const bool screenshot = options.screenshot.has_value();
    const bool unattended = screenshot || options.autoplay;
    std::string error;
    if (screenshot) {
        const std::filesystem::path folder =
            std::filesystem::path(*options.screenshot).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::cerr << "--screenshot: the folder " << folder.string() << " does not exist\n";
            return BadInput;
        }
    }
    // A screenshot needs no one watching: without a display, a private one serves.
    std::unique_ptr<render::VirtualDisplay> display;
    if (screenshot && !DisplayPresent()) {
        display = render::VirtualDisplay::Start(1080, 1920, error);
        if (!display) {
            std::cerr << error << "\n";
            return NoWindow;
        }
    }
    render::WindowDef windowDef;
    windowDef.vsync = !screenshot;
    std::unique_ptr<render::Window> window = render::Window::Open(windowDef, error);
    if (!window) {
        std::cerr << error << "\n";
        return NoWindow;
    }

    SessionSettings settings;
    settings.contentFolder = request.contentFolder;
    settings.adSettingsFile = request.adSettingsFile;
    if (!request.dataDirectory.empty()) settings.dataDirectory = request.dataDirectory;
    settings.seed = options.seed;
    settings.offline = options.offline;
    settings.logToConsole = true;
    // The engine log's diagnostic lines go to engine.log; the terminal shows errors only.
    settings.engineLogToConsole = !settings.dataDirectory.has_value();
    // The session owns the advert stand-in (inside its advert network); the view draws it.
    render::WindowAdPresenter* advert = nullptr;
    settings.makePresenter = [unattended, &advert] {
        render::WindowAdPresenterDef def;
        def.closesByItself = unattended; // nobody is there to press close
        auto made = std::make_unique<render::WindowAdPresenter>(def);
        advert = made.get();
        return made;
    };
    GameSession::OpenResult opened = GameSession::Open(settings);
    if (!opened.session) {
        std::cerr << opened.error << "\n";
        return BadInput;
    }
    GameSession& session = *opened.session;
    engine::Engine& engine = session.GetEngine();
    engine.GetLog().Info("render: {}", window->GlDescription());
    if (!screenshot) {
        std::cout << "Tapstrike " << engine.GetApplication().VersionText() << ": ";
        if (settings.dataDirectory)
            std::cout << "save and logs in " << settings.dataDirectory->string() << "\n";
        else
            std::cout << "nothing saved\n";
        std::cout << std::flush;
    }

    // The pointer is the window's mouse (or finger). The bot's finger moves it too: its taps
    // become the window's own mouse events, handled as a person's clicks are.
    engine.Module<engine::PointerInput>().SetSource(window->MakePointerSource());
    engine::ScriptedPointerSource botFinger;
    std::optional<AutoplayBot> bot;
    if (options.autoplay) {
        BotSettings botSettings;
        botSettings.accuracy = options.botAccuracy;
        botSettings.rescue = options.botRescue;
        botSettings.seed = options.seed;
        bot.emplace(engine, botFinger, botSettings);
    }
    if (!screenshot) { // a screenshot run stays quiet
        if (auto mixer = render::MixerAudioBackend::Open(error)) {
            engine.Module<engine::AudioModule>().SetBackend(std::move(mixer));
        } else {
            engine.GetLog().Info("{}; playing without sound", error);
            std::cerr << error << "; playing without sound\n";
        }
    }

    render::View& view = AddGameView(engine, *window, request.contentFolder, advert);
    if (!view.Initialise(error)) {
        std::cerr << error << "\n";
        return NoWindow;
    }
    engine.Module<sdk::PlatformServices>().GetHaptics().SetPulseListener([&view] { view.Shake(); });

    view.SetDrawing(!screenshot); // a screenshot run draws only its frame
    auto last = std::chrono::steady_clock::now();
    std::uint64_t frames = 0;
    double frozenSeconds = 0.0; // real time the game spent at time scale 0
    while (!window->CloseRequested() && !engine.GetApplication().IsQuitRequested()) {
        if (const std::string failed = session.BaseSceneError(); !failed.empty()) {
            std::cerr << failed;
            return BadInput;
        }
        if (options.levels && session.Tally().LevelEnds() >= *options.levels) break;
        if (options.maxFrames && frames >= *options.maxFrames) break;
        if (bot) {
            bot->BeforeFrame();
            const engine::PointerSample tap = botFinger.Sample(engine.GetTime().FrameCount() + 1);
            if (tap.wentDown || tap.wentUp) window->PostMouse(tap);
        }
        window->PumpEvents(view.EventFilter());
        float dt = ScreenshotFrameSeconds;
        if (!screenshot) {
            const auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        // Frames are drawn from just before the moment on; should the game's clock outrun that
        // guess (a time scale above 1), the next frame is drawn and kept instead.
        if (screenshot &&
            ScreenshotDue(engine.GetTime(), frozenSeconds, options.screenshotAt - 1.5 * dt)) {
            view.SetDrawing(true);
        }
        const bool drawn = view.IsDrawing();
        engine.Frame(dt);
        ++frames;
        if (engine.GetTime().TimeScale() == 0.0f)
            frozenSeconds += engine.GetTime().UnscaledDeltaTime();
        if (screenshot && ScreenshotDue(engine.GetTime(), frozenSeconds, options.screenshotAt)) {
            if (!drawn) {
                view.SetDrawing(true);
                continue;
            }
            const render::Picture picture =
                render::ReadFramebuffer(window->DrawableWidth(), window->DrawableHeight());
            if (!render::WritePng(picture, *options.screenshot, error)) {
                std::cerr << error << "\n";
                return BadInput;
            }
            std::cout << "screenshot at " << RunMoment(engine.GetTime(), frozenSeconds)
                      << " s: " << *options.screenshot << " (" << picture.width << "x"
                      << picture.height << ")\n";
            return EXIT_SUCCESS;
        }
        window->Present();
    }
    return EXIT_SUCCESS;
}

} // namespace app
