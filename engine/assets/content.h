#pragma once
// The content of one run, as an engine module: the behaviour and asset types content files may
// name, the folder's build list (content/build.json), the scene loader (additive and
// asynchronous), template copies and the shared assets.
//
//     auto& content = engine.Module<Content>();
//     content.Types().behaviours.Register<GameCore>("GameCore");   // before Open
//     ContentErrors errors = content.Open(dir);
//     auto load = content.LoadSceneAsync(1);                        // poll load->IsDone()
//     SceneObject* enemy = content.CreateCopy(enemyTemplate, parentOrNull);
//     PlayerData& player = content.Assets().Get<PlayerData>("PlayerData");

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "engine/assets/content_error.h"
#include "engine/assets/content_file.h"
#include "engine/assets/object_builder.h"
#include "engine/core/engine.h"

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The types content files may name. Copyable, so a tool can hand the game's set to a check.
struct ContentTypes {
    ContentTypes(); ///< with the engine's own asset types ("AnimationCurve")
    BehaviourRegistry behaviours;
    AssetTypeRegistry assets;
};

struct ContentOptions {
    /// A load asked for in one frame finishes at the start of the next, waiting for the worker if
    /// it has not finished parsing: runs stay deterministic. Off: the load finishes at the start
    /// of the first frame after parsing is done.
    bool waitForParsing = true;
};

/// A scene load or unload in progress; the game polls IsDone() (e.g. once per physics step).
class SceneOperation {
public:
    [[nodiscard]] bool IsDone() const noexcept { return done; }
    /// Done with errors (bad content, an unknown build index); nothing was left loaded.
    [[nodiscard]] bool Failed() const noexcept { return !errors.empty(); }
    [[nodiscard]] const ContentErrors& Errors() const noexcept { return errors; }
    [[nodiscard]] int BuildIndex() const noexcept { return buildIndex; }
    /// The loaded scene once a load is done, while it stays loaded; nullptr otherwise.
    [[nodiscard]] Scene* GetScene() const;

private:
    friend class Content;
    Engine* engine = nullptr;
    int buildIndex = -1;
    bool done = false;
    Scene* scene = nullptr;
    ContentErrors errors;
};

class Content final : public EngineModule {
public:
    explicit Content(Engine& engine);
    ~Content() override; // waits for workers still parsing
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    // --- set-up ---
    /// Register types before Open; they must not change while loads run.
    [[nodiscard]] ContentTypes& Types() noexcept { return types; }
    void SetOptions(const ContentOptions& value) noexcept { options = value; }
    /// Opens a content folder: reads build.json, finds the scene and template files and loads
    /// every asset. Returns what is wrong (also written to the error log); the parts that are
    /// fine stay usable. Call it once, before anything refers to assets: opening again replaces
    /// them.
    ContentErrors Open(const std::filesystem::path& directory);
    [[nodiscard]] const std::filesystem::path& Directory() const noexcept { return directory; }
    /// Number of scenes in the build list.
    [[nodiscard]] int BuildCount() const noexcept { return static_cast<int>(buildList.size()); }
    /// Path of the scene file with that build index, relative to the content folder.
    [[nodiscard]] const std::string& ScenePath(int buildIndex) const;

    // --- scenes ---
    /// Loads the scene of `buildIndex` next to those loaded: its file is read and parsed on a
    /// worker thread, its objects are made at the start of a later frame and their created-hooks
    /// run before the operation reads done. On bad content it is done with errors and no scene.
    std::shared_ptr<SceneOperation> LoadSceneAsync(int buildIndex);
    /// Destroys the scene's objects at the end of this frame; done after that.
    std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene& scene);
    /// Unloads the first loaded scene with that build index.
    std::shared_ptr<SceneOperation> UnloadSceneAsync(int buildIndex);
    /// The errors of the first scene load of this run that failed (bad content, an unknown build
    /// index); empty while none has. Kept after the operation is gone, so a run can tell why.
    [[nodiscard]] const ContentErrors& FirstFailedLoad() const noexcept { return firstFailedLoad; }
    /// Called for every scene a load built, after its created-hooks and before its operation
    /// reads done (the entity world converts the scene's marked objects here).
    void AddSceneLoadedListener(std::function<void(Scene&)> listener) {
        loadListeners.push_back(std::move(listener));
    }

    // --- templates ---
    /// A fresh copy of a template, under `parent` or as a root of the active scene. Its created
    /// hooks have run when this returns. nullptr (and the error log says why) on bad content.
    SceneObject* CreateCopy(const TemplateRef& ref, SceneObject* parent = nullptr);
    SceneObject* CreateCopy(std::string_view templateName, SceneObject* parent = nullptr);
    /// A copy placed at a world position and rotation before its hooks run.
    SceneObject* CreateCopy(const TemplateRef& ref, const Vec3& position, const Quat& rotation,
                            SceneObject* parent = nullptr);
    [[nodiscard]] bool HasTemplate(std::string_view name) const;

    // --- assets ---
    [[nodiscard]] AssetStore& Assets() noexcept { return *assets; }

    // --- checks ---
    /// Parses and builds one scene or template file of the folder without running any hook,
    /// then removes what it built; returns what is wrong.
    ContentErrors CheckFile(const std::string& relativePath);
    /// What the files checked so far require of scenes (ContentCheck::Require) that the scenes of
    /// the build list, as checked, do not hold. A scene whose file had errors is not looked at:
    /// its own errors are listed already.
    [[nodiscard]] ContentErrors CheckAcrossScenes() const;
    /// Scene and template files of the open folder, relative paths.
    [[nodiscard]] std::vector<std::string> SceneFiles() const { return sceneFiles; }
    [[nodiscard]] std::vector<std::string> TemplateFiles() const;

    // --- frame ---
    void SampleInput() override;      // finishes parsed loads
    void AfterDestruction() override; // finishes unloads

private:
    struct ParseResult {
        std::shared_ptr<const ContentFile> file;
        ContentErrors errors;
    };
    struct PendingLoad {
        std::shared_ptr<SceneOperation> operation;
        std::future<ParseResult> parsing;
    };
    struct PendingUnload {
        std::shared_ptr<SceneOperation> operation;
        const Scene* scene; // compared only: the scene is gone when the engine no longer lists it
    };
    struct TemplateEntry {
        std::shared_ptr<const ContentFile> file; // nullptr when broken
        ContentErrors errors;
    };

    void ReadBuildList(const std::filesystem::path& path, const std::vector<std::string>& scenes,
                       ContentErrors& errors);
    void LoadAssets(const std::vector<std::string>& files, ContentErrors& errors);
    [[nodiscard]] ParseResult ParseFile(const std::string& relativePath, bool isTemplate,
                                        std::vector<std::string>& chain) const;
    [[nodiscard]] std::shared_ptr<const ContentFile>
    FetchTemplate(std::string_view name, ContentErrors& errors,
                  std::vector<std::string>& chain) const;
    /// `buildIndex`: the scene being built, -1 for a copy. A load (`check` false) matches what
    /// the tree requires of other scenes now, or once they load; a check only records it.
    [[nodiscard]] BuildContext MakeBuildContext(ContentErrors& errors, int buildIndex, bool check);
    /// Matches requirements against what built scenes hold: the new tree's own, and those
    /// waiting for the scene `buildIndex` it is; records both once they fit.
    void MatchAcrossScenes(int buildIndex, const SceneFacts& built, ContentErrors& errors);
    [[nodiscard]] std::optional<ContentError>
    Unmet(const SceneRequirement& requirement,
          const std::map<std::string, int, std::less<>>& offers) const;
    void FinishLoad(PendingLoad& load);
    void RecordFailedLoad(const ContentErrors& errors);
    SceneObject* Copy(std::string_view name, SceneObject* parent, const Vec3* position,
                      const Quat* rotation);
    void Report(const ContentErrors& errors);

    Engine& engine;
    ContentTypes types;
    ContentOptions options;
    std::filesystem::path directory;
    std::vector<std::string> buildList; // scene file by build index
    std::vector<std::string> sceneFiles;
    std::map<std::string, std::string, std::less<>> templateFiles; // name -> file; fixed after Open
    std::unique_ptr<AssetStore> assets;

    mutable std::mutex templateMutex; // workers parse templates too
    mutable std::map<std::string, TemplateEntry, std::less<>> templates;

    // What built scenes hold and what built trees require of scenes (ContentCheck), by build
    // index and by the file and pointer that asked; one entry each however often it is built.
    std::map<int, std::map<std::string, int, std::less<>>> sceneOffers;
    std::map<std::pair<std::string, std::string>, SceneRequirement> requirements;
    ContentErrors firstFailedLoad;

    std::vector<PendingLoad> pendingLoads;
    std::vector<PendingUnload> pendingUnloads;
    std::vector<std::function<void(Scene&)>> loadListeners;
};

/// Checks every file of a content folder with `types`: the build list, every asset, template
/// and scene file (built without hooks in a private engine). Each error is listed once.
[[nodiscard]] ContentErrors CheckContent(const std::filesystem::path& directory,
                                         const ContentTypes& types);

} // namespace engine
