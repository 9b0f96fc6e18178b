#pragma once
// One run of the game, set up the way the app plays it: an Engine seeded from the options, the
// key-value store of the data directory (or one in memory), the local advert network, analytics
// and social SDKs, the advert settings, the content folder and the base scene loading. Headless
// and windowed runs both start from a session; what drives the frames is theirs.

#include "app/options.h"
#include "app/run_record.h"
#include "app/run_tally.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/storage/data_directory_lock.h"
#include "sdk/ads/ad_presenter.h"
#include "sdk/ads/ad_settings.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#ifndef TAPSTRIKE_STORE_WRITER_THREAD
#define TAPSTRIKE_STORE_WRITER_THREAD 1
#endif

namespace app {

struct SessionSettings {
    std::filesystem::path contentFolder;
    std::filesystem::path adSettingsFile;
    /// Where the store, events.jsonl, engine.log and errors.log go. Empty: everything in memory,
    /// nothing written (the demo, a replay).
    std::optional<std::filesystem::path> dataDirectory;
    std::uint64_t seed = 1;
    bool offline = false; ///< the device reports no internet; the local network then never fills
    /// Echo the error log on stderr (besides the file), and the engine log too unless
    /// `engineLogToConsole` is false.
    bool logToConsole = false;
    bool engineLogToConsole = true;
    /// Replaces the settings file's local-network behaviour (a replay uses the recorded one).
    std::optional<sdk::LocalAdNetworkSettings> adNetwork;
    /// Written into the store before the game starts (a replay's recorded start).
    std::optional<std::map<std::string, StoredValue>> storedValues;
    /// A fresh save that starts at this level (--start-level): written into the store before the
    /// game starts; refused when the store already holds a saved game or the level is not there.
    std::optional<LevelPlace> startLevel;
    /// Store writes go to a writer thread (a save's fsync never holds up a frame); false writes
    /// on the game's thread, as a build without threads must (TAPSTRIKE_STORE_WRITER_THREAD=OFF).
    bool storeWritesInBackground = TAPSTRIKE_STORE_WRITER_THREAD != 0;
    /// The run is shown in a window: fades over an already covered screen are skipped
    /// (engine::ApplicationSettings::skipFadesOverCoveredScreens).
    bool shownInWindow = false;
    /// Hit-stops, flashes, shakes and the other looks of play (engine::Presentation); off, the
    /// game runs the same (a test compares the two), only nothing of it is shown.
    bool presentationEffects = true;
    /// Makes the presenter adverts play through; empty: the headless one (plays for its duration).
    std::function<std::unique_ptr<sdk::AdPresenter>()> makePresenter;
};

class GameSession {
public:
    /// Makes the modules the game's behaviours use, in the frame's order, before any frame
    /// (a module made while a frame walks the list would break that walk).
    static void MakeModules(engine::Engine& e);
    /// The session, or the message to print (exit status 2): a bad settings file, a data
    /// directory or store that cannot be opened, bad content.
    struct OpenResult {
        std::unique_ptr<GameSession> session;
        std::string error;
    };
    [[nodiscard]] static OpenResult Open(const SessionSettings& settings);

    ~GameSession();
    GameSession(const GameSession&) = delete; // the engine's services point into it
    GameSession& operator=(const GameSession&) = delete;

    [[nodiscard]] engine::Engine& GetEngine() noexcept { return *engine; }
    /// Level ends, kills and adverts counted so far.
    [[nodiscard]] const RunTally& Tally() const noexcept { return tally; }
    [[nodiscard]] const sdk::AdSettings& AdSettings() const noexcept { return adSettings; }
    [[nodiscard]] const SessionSettings& Settings() const noexcept { return settings; }
    /// The stored values the game started from (what a record file keeps).
    [[nodiscard]] const std::map<std::string, StoredValue>& StartingStore() const noexcept {
        return startingStore;
    }

    /// The base scene's load failed: its errors, formatted; empty while it loads or once loaded.
    [[nodiscard]] std::string BaseSceneError() const;
    /// A level scene's load failed after the base scene loaded (bad content in it, or a world
    /// table that does not fit it): the errors of the first such load, formatted; empty otherwise.
    [[nodiscard]] std::string LevelSceneError() const;
    /// The player's money now (0 before the game core is there).
    [[nodiscard]] int Money() const;

private:
    explicit GameSession(const SessionSettings& settings);

    // --- set-up, in this order; each says what went wrong, empty on success ---
    [[nodiscard]] std::string SetUp();
    [[nodiscard]] std::string ReadAdSettings();
    [[nodiscard]] std::string CreateDataDirectory();
    void StartEngine();
    [[nodiscard]] std::string OpenStore();
    [[nodiscard]] std::string StartFreshSave(engine::KeyValueStore& store, const LevelPlace& place);
    [[nodiscard]] std::string OpenServices();
    [[nodiscard]] std::string OpenContent();

    SessionSettings settings;
    /// Held for the session: one game per data directory.
    std::unique_ptr<engine::DataDirectoryLock> dataDirectoryLock;
    RunTally tally; // before the engine: the engine's reporters point at it
    sdk::AdSettings adSettings;
    std::map<std::string, StoredValue> startingStore;
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<engine::SceneOperation> baseScene;
};

/// The saved document in the store of `dataDirectory`, read without changing anything there, or
/// empty when none is stored; `error` says why the store or the document cannot be read (then
/// `text` is empty too: unreadable text is never handed on as the document).
struct SavedDocument {
    std::optional<std::string> text;
    std::string error;
};
[[nodiscard]] SavedDocument ReadSavedDocument(const std::filesystem::path& dataDirectory);

} // namespace app
