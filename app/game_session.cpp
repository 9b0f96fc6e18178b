// Setting up one run of the game on the platform's local services.
#include "app/game_session.h"

#include "app/level_table.h"
#include "engine/anim/animation_module.h"
#include "engine/assets/json_record.h"
#include "engine/audio/audio_module.h"
#include "engine/entities/conversion/entity_conversion.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/input/pointer_input.h"
#include "engine/physics/physics_world.h"
#include "engine/render_data/presentation.h"
#include "engine/render_data/screen.h"
#include "engine/storage/sqlite_key_value_store.h"
#include "engine/storage/storage.h"
#include "engine/storage/write_behind_store.h"
#include "engine/ui/ui_module.h"
#include "game/ads/advert_settings.h"
#include "game/content_types.h"
#include "game/flow/game_core.h"
#include "game/save/save_data.h"
#include "game/save/save_manager.h"
#include "game/ui/screenshot.h"
#include "sdk/ads/local_ad_network.h"
#include "sdk/analytics/local_analytics_reporter.h"
#include "sdk/services/platform_services.h"
#include "sdk/social/local_social_sdk.h"

#include <fmt/format.h>

#include <system_error>

#ifndef TAPSTRIKE_VERSION
#define TAPSTRIKE_VERSION "0.0.0"
#endif

namespace app {

GameSession::GameSession(const SessionSettings& settings) : settings(settings) {}

// Quitting drains the store's queue while the game is still there to hear the outcomes.
GameSession::~GameSession() {
    if (engine) engine->Module<engine::Storage>().Store().Drain();
}

GameSession::OpenResult GameSession::Open(const SessionSettings& settings) {
    std::unique_ptr<GameSession> session(new GameSession(settings));
    OpenResult result;
    result.error = session->SetUp();
    if (result.error.empty()) result.session = std::move(session);
    return result;
}

// Settings first: nothing is created on disk for a run that cannot start.
std::string GameSession::SetUp() {
    if (std::string error = ReadAdSettings(); !error.empty()) return error;
    if (std::string error = CreateDataDirectory(); !error.empty()) return error;
    StartEngine();
    if (std::string error = OpenStore(); !error.empty()) return error;
    if (std::string error = OpenServices(); !error.empty()) return error;
    MakeModules(*engine);
    return OpenContent();
}

std::string GameSession::ReadAdSettings() {
    sdk::AdSettingsResult ads = sdk::LoadAdSettings(settings.adSettingsFile);
    if (!ads.error.empty()) return ads.error;
    if (settings.adNetwork) ads.settings.localNetwork = *settings.adNetwork;
    // A device without internet gets no adverts: every load comes back unfilled.
    if (settings.offline) ads.settings.localNetwork.fillProbability = 0.0;
    adSettings = ads.settings;
    return {};
}

std::string GameSession::CreateDataDirectory() {
    if (!settings.dataDirectory) return {};
    std::error_code ec;
    std::filesystem::create_directories(*settings.dataDirectory, ec);
    if (ec)
        return settings.dataDirectory->string() +
               ": cannot create the data directory: " + ec.message();
    // Before anything is opened in it: a second game on the same directory would overwrite the
    // first one's progress.
    engine::DataDirectoryLockResult locked =
        engine::DataDirectoryLock::Acquire(*settings.dataDirectory);
    dataDirectoryLock = std::move(locked.lock);
    return locked.error;
}

void GameSession::StartEngine() {
    engine::EngineConfig config;
    config.seed = settings.seed;
    config.log.console = settings.logToConsole;
    config.log.consoleEngineLog = settings.engineLogToConsole;
    if (settings.dataDirectory)
        config.log.directory = *settings.dataDirectory;
    else
        config.log.capture = true; // no files: the run drains the error lines to report them
    config.application.versionText = TAPSTRIKE_VERSION;
    config.application.skipFadesOverCoveredScreens = settings.shownInWindow;
    if (settings.offline)
        config.application.reachability = engine::InternetReachability::NotReachable;
    engine = std::make_unique<engine::Engine>(config);
    engine->AddModule<engine::Presentation>().SetEnabled(settings.presentationEffects);
}

/// The data directory's store (else the engine's in-memory one), with the values asked for
/// written in before the game reads them.
std::string GameSession::OpenStore() {
    engine::Engine& e = *engine;
    if (settings.dataDirectory) {
        const engine::StorageErrorLog log = [&e](std::string_view line) { e.GetLog().Error(line); };
        if (settings.storeWritesInBackground) {
            std::string error;
            auto store = engine::WriteBehindStore::OpenSqlite(*settings.dataDirectory, log, error);
            if (!store) return error;
            e.Module<engine::Storage>().SetStore(std::move(store));
        } else {
            engine::StoreOpenResult store =
                engine::SqliteKeyValueStore::Open(*settings.dataDirectory, log);
            if (!store.error.empty()) return store.error;
            e.Module<engine::Storage>().SetStore(std::move(store.store));
        }
    }
    engine::KeyValueStore& store = e.Module<engine::Storage>().Store();
    if (settings.storedValues && !WriteStoredValues(store, *settings.storedValues))
        return "the recorded start of the store could not be written (see the error log); the "
               "run cannot start from it";
    if (settings.startLevel) {
        if (std::string refused = StartFreshSave(store, *settings.startLevel); !refused.empty())
            return refused;
    }
    // A value the store fails to read is not an absent one: started as a first launch, the game
    // would overwrite the saved progress at its first save.
    std::string unread;
    startingStore = ReadStoredValues(store, &unread);
    if (!unread.empty())
        return unread + "\nthe store cannot be read, so the game does not start (a start afresh "
                        "would overwrite the saved progress); close what holds it, or repair it, "
                        "and start again";
    return {};
}

/// The saved document of a fresh save at `place`, put in the store before the game reads it.
std::string GameSession::StartFreshSave(engine::KeyValueStore& store, const LevelPlace& place) {
    const std::string_view key = game::SaveManager::GameDataKey;
    if (store.HasKey(key)) {
        return "--start-level starts a fresh save, but " +
               (settings.dataDirectory ? settings.dataDirectory->string()
                                       : std::string("the store")) +
               " already holds a saved game; give --data-dir an empty folder";
    }
    const LevelTable table = ReadLevelTable(settings.contentFolder);
    if (!table.error.empty()) return table.error;
    if (std::string outside = PlaceOutsideTable(table, place); !outside.empty()) return outside;
    if (!store.SetText(key, FreshSaveAt(table, place)))
        return "--start-level: the fresh save could not be written (see the error log)";
    return {};
}

/// The platform's services: analytics, adverts and social sign-in, counted into the tally.
std::string GameSession::OpenServices() {
    auto& services = engine->Module<sdk::PlatformServices>();
    std::unique_ptr<sdk::AnalyticsReporter> events;
    if (settings.dataDirectory) {
        sdk::AnalyticsOpenResult opened =
            sdk::LocalAnalyticsReporter::Open(*settings.dataDirectory, services.EngineLogSink());
        if (!opened.error.empty()) return opened.error;
        events = std::move(opened.reporter);
    }
    services.SetAnalytics(std::make_unique<TallyingAnalytics>(std::move(events), tally));
    std::unique_ptr<sdk::AdPresenter> presenter =
        settings.makePresenter ? settings.makePresenter()
                               : std::make_unique<sdk::HeadlessAdPresenter>();
    services.SetAds(std::make_unique<sdk::LocalAdNetwork>(
        adSettings, settings.seed,
        std::make_unique<TallyingAdPresenter>(std::move(presenter), tally),
        services.EngineLogSink()));
    services.SetSocial(std::make_unique<sdk::LocalSocialSdk>(services.EngineLogSink()));
    if (std::string refused = engine->Module<game::AdvertSettings>().Use(adSettings);
        !refused.empty()) {
        return settings.adSettingsFile.string() + ": " + refused;
    }
    return {};
}

// Every module the game uses exists before the first frame. Made on first use instead, a module
// would be added while the frame walks the module list (a collider of a scene that finishes
// loading in the input phase makes the physics world), which that walk does not survive. The
// order is the frame's: the pointer before the screens' UI module, which presses buttons with
// its sample, and loads finishing before anything steps.
void GameSession::MakeModules(engine::Engine& e) {
    e.Module<engine::Screen>();
    e.Module<engine::PointerInput>();
    e.Module<engine::UiModule>();
    e.Module<engine::Content>();
    e.Module<engine::PhysicsWorld>();
    e.Module<engine::AnimationModule>();
    e.Module<engine::AudioModule>();
    e.Module<engine::EntityWorldModule>();
    e.Module<engine::EntityConversion>();
    e.Module<game::ScreenCapture>();
}

/// Opens the content folder and starts loading the base scene (it finishes in a later frame).
std::string GameSession::OpenContent() {
    auto& content = engine->Module<engine::Content>();
    content.Types() = game::AllContentTypes();
    if (const engine::ContentErrors errors = content.Open(settings.contentFolder);
        !errors.empty()) {
        return engine::FormatErrors(errors) + std::to_string(errors.size()) +
               (errors.size() == 1 ? " content error in " : " content errors in ") +
               settings.contentFolder.string();
    }
    baseScene = content.LoadSceneAsync(0);
    return {};
}

std::string GameSession::BaseSceneError() const {
    if (!baseScene || !baseScene->IsDone() || !baseScene->Failed()) return {};
    return engine::FormatErrors(baseScene->Errors());
}

std::string GameSession::LevelSceneError() const {
    if (!baseScene || !baseScene->IsDone() || baseScene->Failed()) return {};
    const engine::ContentErrors& failed = engine->Module<engine::Content>().FirstFailedLoad();
    return failed.empty() ? std::string() : engine::FormatErrors(failed);
}

int GameSession::Money() const {
    const game::GameCore* core = game::GameCore::instance;
    return core && core->playerData ? core->playerData->currentMoney : 0;
}

SavedDocument ReadSavedDocument(const std::filesystem::path& dataDirectory) {
    SavedDocument document;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dataDirectory / engine::SqliteKeyValueStore::FileName,
                                          ec)) {
        return document; // nothing was ever saved here; do not create a store just to read it
    }
    // Read-only: a damaged store is told, never moved aside or started afresh by a look at it.
    std::string logged;
    engine::StoreOpenResult store =
        engine::SqliteKeyValueStore::OpenReadOnly(dataDirectory, [&logged](std::string_view line) {
            logged += (logged.empty() ? "" : "\n") + std::string(line);
        });
    if (!store.error.empty()) {
        document.error = store.error;
        return document;
    }
    const engine::KeyValueStore& values = *store.store;
    const std::string_view key = game::SaveManager::GameDataKey;
    document.text = values.GetText(key);
    if (!document.text) {
        if (!logged.empty()) {
            document.error = logged;
        } else if (values.HasKey(key)) {
            document.error = fmt::format("{}: the stored value in {} is an integer, expected JSON "
                                         "text",
                                         key, store.store->FilePath().string());
        }
        return document;
    }
    game::SaveData read;
    const engine::ContentErrors errors = engine::ReadJsonRecord(*document.text, read, key);
    if (!errors.empty()) {
        document.error = fmt::format("the saved game in {} is not readable: {}",
                                     store.store->FilePath().string(), errors.front().Text());
        document.text.reset();
    }
    return document;
}

} // namespace app
