// The windowed run: set-up (window, session, pointer and bot, sound, view), the frame loop until
// a stop condition holds, and the screenshot that ends a screenshot run.
#include "app/windowed_run.h"

#include "app/app_paths.h"
#include "app/autoplay_bot.h"
#include "app/content_error_screen.h"
#include "app/game_session.h"
#include "app/game_view.h"
#include "app/run_limits.h"
#include "app/run_settings.h"
#include "app/screenshot_moment.h"
#include "app/start_up_watch.h"
#include "engine/audio/audio_module.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/render_data/presentation.h"
#include "render/probing_audio_backend.h"
#include "render/screenshot.h"
#include "render/view.h"
#include "render/virtual_display.h"
#include "render/window.h"
#include "render/window_ad_presenter.h"
#include "sdk/services/platform_services.h"

#if defined(__EMSCRIPTEN__)
#include "web/page_bridge.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace app {
namespace {

constexpr int NoWindow = 1;
/// Screenshot runs step the fixed clock of headless runs, so a moment shows the same each time.
constexpr float ScreenshotFrameSeconds = 1.0f / 60.0f;

/// One windowed run, from the window's opening to its closing.
class WindowedRun {
public:
    explicit WindowedRun(const WindowedRunRequest& request)
        : request(request), options(request.options), screenshot(options.screenshot.has_value()),
          unattended(screenshot || options.autoplay), limits{options.levels, options.maxFrames},
          moment(options.screenshotAt) {}

    /// Opens the window, the session, the sound and the view; the exit status when one fails.
    [[nodiscard]] std::optional<int> SetUp();
    /// Runs frames until the window closes, Escape, the game quits, a limit is reached or the
    /// screenshot is written; the exit status.
    [[nodiscard]] int Play();
    /// Play() a frame at a time, for a caller with its own loop (the browser's): StartPlaying(),
    /// then Step() until it gives the exit status.
    void StartPlaying();
    [[nodiscard]] std::optional<int> Step();
    [[nodiscard]] GameSession& Session() { return *session; }

private:
    // --- set-up ---
    [[nodiscard]] bool ScreenshotFolderExists() const;
    [[nodiscard]] bool OpenWindow();
    [[nodiscard]] bool OpenSession();
    [[nodiscard]] SessionSettings Settings();
    void Greet();
    void AttachPointer();
    void OpenSound();
    [[nodiscard]] bool OpenView();

    // --- the frames ---
    [[nodiscard]] bool PlayFrame();
    void ShowLevelSceneError();
    void PostBotTap();
    [[nodiscard]] float FrameSeconds();
    [[nodiscard]] int TakeScreenshot();

    [[nodiscard]] engine::Engine& GetEngine() { return session->GetEngine(); }

    const WindowedRunRequest& request;
    const AppOptions& options;
    const bool screenshot; ///< a screenshot run: quiet, the fixed clock, one frame drawn
    const bool unattended; ///< nobody is there to press an advert's close control
    const RunLimits limits;
    // Torn down in reverse: the session (and its view's GL resources) before the window.
    render::ViewHeadStart headStart; ///< the view's masks and fonts, made while the window opens
    std::unique_ptr<render::VirtualDisplay> display;
    std::unique_ptr<render::Window> window;
    render::WindowAdPresenter* advert = nullptr; ///< owned by the session's advert network
    std::unique_ptr<GameSession> session;
    engine::ScriptedPointerSource botFinger; ///< the bot taps here; its taps reach the window
    std::optional<AutoplayBot> bot;
    render::View* view = nullptr; ///< owned by the engine's scene
    // --- the frame loop ---
    std::chrono::steady_clock::time_point last; ///< the previous frame's start (wall clock)
    std::uint64_t frames = 0;
    ScreenshotMoment moment;
    bool contentFailed = false; ///< the error screen is up: the run ends with exit 2
    StartUpWatch startUp;       ///< logs when the main menu first takes taps
};

// --- set-up ---

std::optional<int> WindowedRun::SetUp() {
    if (!ScreenshotFolderExists()) return BadInputStatus;
    // Rasterised on threads from here, the UI's shapes and letters are ready by the first frame.
    headStart = render::ViewHeadStart::Begin();
    if (!OpenWindow()) return NoWindow;
    if (!OpenSession()) return BadInputStatus;
    Greet();
    AttachPointer();
    if (!screenshot) OpenSound(); // a screenshot run stays quiet
    if (!OpenView()) return NoWindow;
    return std::nullopt;
}

/// Checked first: a run that cannot write its picture should not open a window at all.
bool WindowedRun::ScreenshotFolderExists() const {
    if (!screenshot) return true;
    const std::filesystem::path folder = std::filesystem::path(*options.screenshot).parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    std::cerr << "--screenshot: the folder " << folder.string() << " does not exist\n";
    return false;
}

bool WindowedRun::OpenWindow() {
    std::string error;
    // A screenshot needs no one watching: without a display, a private one serves.
    if (screenshot && !DisplayPresent()) {
        display = render::VirtualDisplay::Start(std::max(1080, options.windowWidth),
                                                std::max(1920, options.windowHeight), error);
        if (!display) {
            std::cerr << error << "\n";
            return false;
        }
    }
    render::WindowDef windowDef;
    windowDef.vsync = !screenshot;
    windowDef.width = options.windowWidth;
    windowDef.height = options.windowHeight;
    window = render::Window::Open(windowDef, error);
    if (!window) std::cerr << error << "\n";
    return window != nullptr;
}

bool WindowedRun::OpenSession() {
    GameSession::OpenResult opened = GameSession::Open(Settings());
    if (!opened.session) {
        std::cerr << opened.error << "\n";
        return false;
    }
    session = std::move(opened.session);
    GetEngine().GetLog().Info("render: {}", window->GlDescription());
    return true;
}

SessionSettings WindowedRun::Settings() {
    SessionSettings settings =
        SessionSettingsFor(options, request.contentFolder, request.adSettingsFile);
    if (!request.dataDirectory.empty()) settings.dataDirectory = request.dataDirectory;
    settings.logToConsole = true;
    settings.shownInWindow = true;
    // The engine log's diagnostic lines go to engine.log; the terminal shows errors only.
    settings.engineLogToConsole = !settings.dataDirectory.has_value();
    // The session owns the advert stand-in (inside its advert network); the view draws it.
    settings.makePresenter = [this] {
        render::WindowAdPresenterDef def;
        def.closesByItself = unattended; // nobody is there to press close
        auto made = std::make_unique<render::WindowAdPresenter>(def);
        advert = made.get();
        return made;
    };
    return settings;
}

/// Where the save goes, for a person at the window; a screenshot run stays quiet.
void WindowedRun::Greet() {
    if (screenshot) return;
    const std::optional<std::filesystem::path>& dataDirectory = session->Settings().dataDirectory;
    std::cout << "Tapstrike " << GetEngine().GetApplication().VersionText() << ": ";
    if (dataDirectory)
        std::cout << "save and logs in " << dataDirectory->string() << "\n";
    else
        std::cout << "nothing saved\n";
    std::cout << std::flush;
}

// The pointer is the window's mouse (or finger). The bot's finger moves it too: its taps become
// the window's own mouse events, handled as a person's clicks are.
void WindowedRun::AttachPointer() {
    GetEngine().Module<engine::PointerInput>().SetSource(window->MakePointerSource());
    if (options.autoplay)
        bot.emplace(GetEngine(), botFinger, BotSettingsFor(options, options.seed));
}

// The device is looked for while the game starts; its first sounds wait for it.
void WindowedRun::OpenSound() {
    engine::Log& log = GetEngine().GetLog();
    GetEngine().Module<engine::AudioModule>().SetBackend(
        std::make_unique<render::ProbingAudioBackend>([&log](const std::string& error) {
            if (error.empty()) return;
            log.Info("{}; playing without sound", error);
            std::cerr << error << "; playing without sound\n";
        }));
}

bool WindowedRun::OpenView() {
    view = &AddGameView(GetEngine(), *window, request.contentFolder, advert, std::move(headStart));
    std::string error;
    if (!view->Initialise(error)) {
        std::cerr << error << "\n";
        return false;
    }
    // The screen shakes through the presentation, scaled by what happened; the vibration
    // switch governs the device's pulse alone, which a desktop window does not have.
    return true;
}

// --- the frames ---

int WindowedRun::Play() {
    StartPlaying();
    while (true) {
        if (const std::optional<int> status = Step()) return *status;
    }
}

void WindowedRun::StartPlaying() {
    view->SetDrawing(!screenshot); // a screenshot run draws only its frame
    last = std::chrono::steady_clock::now();
}

std::optional<int> WindowedRun::Step() {
    const int ended = contentFailed ? BadInputStatus : EXIT_SUCCESS;
    if (window->CloseRequested() || GetEngine().GetApplication().IsQuitRequested()) return ended;
    if (const std::string failed = session->BaseSceneError(); !failed.empty()) {
        std::cerr << failed;
        return BadInputStatus;
    }
    ShowLevelSceneError();
    if (limits.LevelsPlayed(session->Tally()) || limits.FramesPlayed(frames)) return ended;
    const bool drawn = PlayFrame();
    if (screenshot && moment.Due(GetEngine().GetTime())) {
        if (drawn) {
            // The picture of an error screen is taken, and the run still tells the fault.
            const int status = TakeScreenshot();
            return contentFailed ? BadInputStatus : status;
        }
        view->SetDrawing(true); // the moment came undrawn: draw the next frame and keep it
        return std::nullopt;
    }
    window->Present();
    return std::nullopt;
}

/// A level scene that did not load leaves the window on the error screen until it is closed.
void WindowedRun::ShowLevelSceneError() {
    if (contentFailed) return;
    const std::string failed = session->LevelSceneError();
    if (failed.empty()) return;
    contentFailed = true;
    std::cerr << failed;
    ShowContentErrorScreen(GetEngine(), failed);
}

/// Runs one frame after the bot's tap and the window's events; whether the frame was drawn.
bool WindowedRun::PlayFrame() {
    if (bot) PostBotTap();
    window->PumpEvents(view->EventFilter());
    const float dt = FrameSeconds();
    // Frames are drawn from just before the moment on; should the game's clock outrun that
    // guess (a time scale above 1), the next frame is drawn and kept instead.
    if (screenshot && moment.Due(GetEngine().GetTime(), 1.5 * dt)) view->SetDrawing(true);
    const bool drawn = view->IsDrawing();
    // Hit-stops and slow motion slow the game's frames here, on the presentation's clock; a
    // headless run never paces, so its game is the same with or without them.
    GetEngine().Frame(GetEngine().Module<engine::Presentation>().Pace(dt));
    ++frames;
    startUp.AfterFrame(GetEngine());
    moment.Track(GetEngine().GetTime());
    return drawn;
}

void WindowedRun::PostBotTap() {
    bot->BeforeFrame();
    const engine::PointerSample tap = botFinger.Sample(GetEngine().GetTime().FrameCount() + 1);
    if (tap.wentDown || tap.wentUp) window->PostMouse(tap);
}

/// The wall clock's time since the previous frame; a screenshot run's fixed step.
float WindowedRun::FrameSeconds() {
    if (screenshot) return ScreenshotFrameSeconds;
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    return dt;
}

int WindowedRun::TakeScreenshot() {
    const render::Picture picture =
        render::ReadFramebuffer(window->DrawableWidth(), window->DrawableHeight());
    std::string error;
    if (!render::WritePng(picture, *options.screenshot, error)) {
        std::cerr << error << "\n";
        return BadInputStatus;
    }
    std::cout << "screenshot at " << moment.Now(GetEngine().GetTime())
              << " s: " << *options.screenshot << " (" << picture.width << "x" << picture.height
              << ")\n";
    return EXIT_SUCCESS;
}

#if defined(__EMSCRIPTEN__)
/// In the browser the frames come after RunWindowed has returned, so the run keeps copies of
/// what it was given.
struct BrowserRun {
    explicit BrowserRun(const WindowedRunRequest& given)
        : options(given.options), request{options, given.contentFolder, given.adSettingsFile,
                                          given.dataDirectory},
          run(request) {}
    AppOptions options;
    WindowedRunRequest request;
    WindowedRun run;
};
#endif

} // namespace

int RunWindowed(const WindowedRunRequest& request) {
#if defined(__EMSCRIPTEN__)
    static std::unique_ptr<BrowserRun> browser; // the page's one run
    browser = std::make_unique<BrowserRun>(request);
    if (const std::optional<int> failed = browser->run.SetUp()) return *failed;
    browser->run.StartPlaying();
    web::RunFrames(
        browser->run.Session(), [] { return browser->run.Step(); }, [] { browser.reset(); });
    return EXIT_SUCCESS;
#else
    WindowedRun run(request);
    if (const std::optional<int> failed = run.SetUp()) return *failed;
    return run.Play();
#endif
}

} // namespace app
