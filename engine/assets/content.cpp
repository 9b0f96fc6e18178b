// The content module: opening a folder, loading and unloading scenes, template copies.
#include "engine/assets/content.h"

#include "engine/assets/animation_curve.h"
#include "engine/assets/object_builder.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {

// Turns a content folder into live game objects. Open scans the folder, sorts its files by suffix,
// and fills the build list, template index and asset store that later calls read. Loading a scene
// parses its file in a task, possibly on another thread, and SampleInput later builds the objects
// on the calling thread; template copies and checks parse and build within one call. Parsed
// templates are shared between threads through a cache behind templateMutex, while the file lists
// have no lock and must not change during a parse. Problems travel as ContentErrors beside the
// results.
constexpr std::string_view SceneSuffix = ".scene.json";
constexpr std::string_view TemplateSuffix = ".template.json";
constexpr std::string_view AssetSuffix = ".asset.json";
constexpr std::string_view BuildFile = "build.json";

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test must come first: for "a.json" and ".scene.json", 6 - 11 would wrap to a huge
    // unsigned offset and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// File name without its folder and `suffix`: "templates/men/Enemy.template.json" → "Enemy".
std::string StemOf(const std::string& relativePath, std::string_view suffix) {
    const auto slash = relativePath.rfind('/');
    const std::string name =
        slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
    // The caller must have checked the suffix, or the subtraction means nothing.
    // "Enemy.template.json" has 19 characters and its suffix 14, which leaves the 5 of "Enemy".
    return name.substr(0, name.size() - suffix.size());
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& directory,
                                 const std::string& relativePath, ContentErrors& errors) {
    // An unreadable file and an overlong one both end as nullopt plus an error with an empty
    // pointer, meaning the whole file, so callers need only test the result.
    const std::optional<std::string> text =
        ReadFileUpTo(directory / relativePath, MaxContentFileBytes);
    if (!text) {
        errors.push_back({relativePath, "", "cannot read the file"});
        return std::nullopt;
    }
    if (text->size() > MaxContentFileBytes) {
        errors.push_back({relativePath, "", TooLongMessage(MaxContentFileBytes)});
        return std::nullopt;
    }
    return ParseJsonText(*text, relativePath, errors);
}

/// Content paths name files inside the content folder: relative, without "..".
/// Gives the heap's free pages back to the system. A scene load is the point between levels
/// where the last level's objects, cubes and parse trees are gone: without it, the allocator
/// keeps the pages of every level's peak, and a long run's resident size creeps up.
void ReturnFreePages() {
#if defined(__GLIBC__)
    // malloc_trim is a glibc extension; with other C libraries this function does nothing.
    malloc_trim(0);
#endif
}

// Works on the text alone and refuses any ".." part, even where the path would end up inside
// again, as in "scenes/../scenes/a.scene.json".
bool IsInsideFolder(const std::string& path) {
    const std::filesystem::path p(path);
    if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
    return std::none_of(p.begin(), p.end(),
                        [](const std::filesystem::path& part) { return part == ".."; });
}

} // namespace

ContentTypes::ContentTypes() {
    assets.Register<AnimationCurve>("AnimationCurve",
                                    [](AnimationCurve& curve, const std::filesystem::path&,
                                       ContentError& where, ContentErrors& errors) {
                                        // Runs only after the curve's fields were read without
                                        // errors. `where` arrives pointing at "/fields" and is
                                        // narrowed to the keys before a copy of it is appended.
                                        if (curve.IsOrdered()) return;
                                        where.pointer = AppendPointer(where.pointer, "keys");
                                        where.message = "expected keys in ascending time";
                                        errors.push_back(where);
                                    });
}

Scene* SceneOperation::GetScene() const {
    // The stored pointer may outlive its scene, so it is only compared with the engine's current
    // scenes and not followed until a match is found. The result is null before a load succeeds
    // and again once the scene has gone.
    if (!scene || !engine) return nullptr;
    for (const auto& s : engine->Scenes()) {
        if (s.get() == scene && s->IsLoaded()) return scene;
    }
    return nullptr;
}

// ---------------------------------------------------------------- set-up

Content::Content(Engine& engine) : engine(engine), assets(std::make_unique<AssetStore>()) {}

Content::~Content() {
    for (PendingLoad& load : pendingLoads) {
        // The parse tasks read this object's members through `this`, so they must end before those
        // members are destroyed. Waiting on a deferred task runs it here.
        if (load.parsing.valid()) load.parsing.wait();
    }
}

ContentErrors Content::Open(const std::filesystem::path& folder) {
    // A running parse reads the template index and the directory without a lock, so clearing them
    // under it would be a data race.
    ENGINE_ASSERT(pendingLoads.empty(),
                  "Content::Open was called while scenes are loading; wait for them");
    directory = folder;
    buildList.clear();
    sceneFiles.clear();
    templateFiles.clear();
    {
        std::lock_guard lock(templateMutex);
        templates.clear();
    }
    // Replacing the store destroys the assets of the folder opened before; pointers and references
    // into it must not be used after this.
    assets = std::make_unique<AssetStore>();
    sceneOffers.clear();
    requirements.clear();
    firstFailedLoad.clear();

    ContentErrors errors;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        errors.push_back(
            {folder.string(), "", "content folder not found; expected a folder with build.json"});
        Report(errors);
        return errors;
    }
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.push_back(std::filesystem::relative(it->path(), folder, ec).generic_string());
    }
    // Directory iteration has no defined order. Sorting makes the outcome repeatable: of two
    // templates with one name, the file first in path order keeps it and the other gets the error.
    std::sort(files.begin(), files.end());

    std::vector<std::string> assetFiles;
    bool hasBuildFile = false;
    for (const std::string& file : files) {
        // Matches only at the top of the folder, since the path is relative: "old/build.json"
        // falls through to the unknown kind error below.
        if (file == BuildFile) {
            hasBuildFile = true;
        } else if (EndsWith(file, SceneSuffix)) {
            sceneFiles.push_back(file);
        } else if (EndsWith(file, TemplateSuffix)) {
            const std::string name = StemOf(file, TemplateSuffix);
            // emplace leaves an existing entry alone, so on a clash `it` still names the earlier
            // file, which the message quotes.
            const auto [it, added] = templateFiles.emplace(name, file);
            if (!added) {
                errors.push_back(
                    {file, "",
                     fmt::format("template name '{}' is taken by {}; template names are unique",
                                 name, it->second)});
            }
        } else if (EndsWith(file, AssetSuffix)) {
            assetFiles.push_back(file);
        } else if (EndsWith(file, ".json")) {
            errors.push_back(
                {file, "",
                 "unknown kind of content file; expected a name ending in .scene.json, "
                 ".template.json or .asset.json, or build.json at the top"});
        }
        // Other files (pictures, sounds, notes) are read by the assets that name them.
    }
    if (hasBuildFile) {
        // Needs the finished list of scene files, since each entry is checked against it.
        ReadBuildList(folder / BuildFile, sceneFiles, errors);
    } else {
        errors.push_back({std::string(BuildFile), "",
                          "missing; expected {\"scenes\": [...]} listing the scene files "
                          "by build index"});
    }
    // Comes after the scan because asset fields may name templates, and HasTemplate answers from
    // the index filled above.
    LoadAssets(assetFiles, errors);
    Report(errors);
    return errors;
}

void Content::ReadBuildList(const std::filesystem::path& path,
                            const std::vector<std::string>& scenes, ContentErrors& errors) {
    const std::string file(BuildFile);
    const std::optional<Json> document = ReadJsonFile(path.parent_path(), file, errors);
    if (!document) return;
    if (!document->is_object() || !document->contains("scenes")) {
        errors.push_back({file, "", "expected {\"scenes\": [\"scenes/base.scene.json\", ...]}"});
        return;
    }
    for (const auto& [key, value] : document->items()) {
        // An unknown member is reported but does not stop the reading, so one run shows the errors
        // in the scene list as well.
        if (key != "scenes")
            errors.push_back({file, AppendPointer("", key),
                              fmt::format("unknown member '{}'; expected \"scenes\"", key)});
    }
    const Json& list = (*document)["scenes"];
    if (!list.is_array()) {
        errors.push_back({file, "/scenes",
                          fmt::format("expected an array of scene file paths, found {}",
                                      DescribeJsonKind(list))});
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = AppendPointer("/scenes", std::to_string(i));
        const Json& entry = list[i];
        if (!entry.is_string()) {
            errors.push_back({file, at,
                              fmt::format("expected the path of a scene file, found {}",
                                          DescribeJsonKind(entry))});
            // A refused entry leaves an empty string in its place, so that positions here match
            // the file. With a bad second entry out of three, the third is still build index 2,
            // and LoadSceneAsync refuses index 1.
            buildList.emplace_back();
            continue;
        }
        const std::string scene = entry.get<std::string>();
        // The normal form makes different spellings equal: "scenes/./a.scene.json" becomes
        // "scenes/a.scene.json", the way the folder scan wrote it.
        const std::string normal = std::filesystem::path(scene).lexically_normal().generic_string();
        if (!IsInsideFolder(scene) || !EndsWith(scene, SceneSuffix)) {
            // Never loaded: a build list must not reach files outside the content folder.
            errors.push_back(
                {file, at,
                 fmt::format("expected a relative path inside the content folder ending in "
                             ".scene.json, found \"{}\"",
                             scene)});
            buildList.emplace_back();
        } else if (std::find(scenes.begin(), scenes.end(), normal) == scenes.end()) {
            errors.push_back({file, at, fmt::format("missing scene file '{}'", scene)});
            buildList.emplace_back();
        } else if (!buildList.empty() && normal == buildList.front()) {
            // The base scene is loaded once and holds the game: loading it again as a level
            // would start a second game inside the first, and again on every level end.
            errors.push_back(
                {file, at,
                 fmt::format("expected a scene other than the base scene; '{}' is build index 0 "
                             "already",
                             scene)});
            buildList.emplace_back();
        } else {
            buildList.push_back(normal);
        }
    }
}

void Content::LoadAssets(const std::vector<std::string>& files, ContentErrors& errors) {
    // Two passes: every asset exists before any is read, so assets may name each other.
    struct Loaded {
        std::string file;
        Json document;
        // Not owned: the store holds the asset on the heap, so the address stays good as more
        // assets are added.
        StoredAssetBase* stored;
        // Points into the registry's map, whose entries do not move when others are registered.
        const AssetTypeRegistry::Entry* type;
    };
    std::vector<Loaded> loaded;
    for (const std::string& file : files) {
        std::optional<Json> document = ReadJsonFile(directory, file, errors);
        if (!document) continue;
        if (!document->is_object()) {
            errors.push_back(
                {file, "", "expected {\"type\": \"<asset type>\", \"fields\": {...}}"});
            continue;
        }
        for (const auto& [key, value] : document->items()) {
            if (key != "type" && key != "fields") {
                errors.push_back(
                    {file, AppendPointer("", key),
                     fmt::format("unknown member '{}'; expected \"type\" or \"fields\"", key)});
            }
        }
        const auto typeIt = document->find("type");
        if (typeIt == document->end() || !typeIt->is_string()) {
            errors.push_back({file, "/type", "expected the asset's type name (a string)"});
            continue;
        }
        // The type decides which C++ object is made, so a file with an unknown type cannot go
        // further and adds nothing to the store.
        const AssetTypeRegistry::Entry* type = types.assets.Find(typeIt->get<std::string>());
        if (!type) {
            errors.push_back({file, "/type",
                              fmt::format("unknown asset type '{}'; register it with "
                                          "AssetTypeRegistry::Register",
                                          typeIt->get<std::string>())});
            continue;
        }
        const std::string name = StemOf(file, AssetSuffix);
        // Names are shared across asset types and folders: a curve and a sprite with the same stem
        // clash. The earlier file keeps the name, and its path is looked up for the message.
        if (StoredAssetBase* taken = assets->FindStored(name)) {
            const auto other = std::find_if(loaded.begin(), loaded.end(),
                                            [&](const Loaded& l) { return l.stored == taken; });
            errors.push_back(
                {file, "",
                 fmt::format("asset name '{}' is taken by {}; asset names are unique", name,
                             other == loaded.end() ? std::string("another asset") : other->file)});
            continue;
        }
        std::unique_ptr<StoredAssetBase> stored = type->make(name);
        // Taken before the move below, which leaves `stored` empty.
        StoredAssetBase* raw = stored.get();
        assets->Add(std::move(stored));
        loaded.push_back({file, std::move(*document), raw, type});
    }
    // The second pass. References between assets can now be resolved in either direction, whatever
    // the order of the files.
    for (Loaded& asset : loaded) {
        FieldReadContext read;
        read.file = asset.file;
        read.errors = &errors;
        read.assets = assets.get();
        read.templateExists = [this](std::string_view name) { return HasTemplate(name); };
        // A file without "fields" is read as if it had an empty object, not treated as an error
        // here.
        const Json fields =
            asset.document.contains("fields") ? asset.document["fields"] : Json::object();
        // `errors` already holds the problems of earlier files, so success is judged by growth.
        // With 3 errors before and 3 after, finish runs; with 4 after, it is skipped, because it
        // would work on half-read values.
        const std::size_t before = errors.size();
        ReadFields(
            fields, "/fields", read, [&](FieldVisitor& v) { asset.type->fields(*asset.stored, v); },
            asset.type->name);
        if (asset.type->finish && errors.size() == before) {
            ContentError where{asset.file, "/fields", ""};
            asset.type->finish(*asset.stored, directory, where, errors);
        }
    }
}

// May return an empty string: that marks an entry which ReadBuildList refused.
const std::string& Content::ScenePath(int buildIndex) const {
    ENGINE_ASSERT(buildIndex >= 0 && buildIndex < BuildCount(),
                  "build index {} is out of range 0..{}", buildIndex, BuildCount() - 1);
    return buildList[static_cast<std::size_t>(buildIndex)];
}

// Tells that a file of this name was found by Open, not that it parses; a broken template still
// counts as existing.
bool Content::HasTemplate(std::string_view name) const {
    return templateFiles.find(name) != templateFiles.end();
}

std::vector<std::string> Content::TemplateFiles() const {
    std::vector<std::string> files;
    for (const auto& [name, file] : templateFiles)
        files.push_back(file);
    return files;
}

void Content::Report(const ContentErrors& errors) {
    for (const ContentError& e : errors)
        engine.GetLog().Error("content: {}", e.Text());
}

// ---------------------------------------------------------------- parsing (any thread)

Content::ParseResult Content::ParseFile(const std::string& relativePath, bool isTemplate,
                                        std::vector<std::string>& chain) const {
    // Calls itself indirectly: a placement inside the file asks fetchTemplate, which parses that
    // template through this function. `chain` carries the names of the templates being parsed down
    // through those calls. A null file in the result means the parse failed.
    ParseResult result;
    const std::optional<Json> document = ReadJsonFile(directory, relativePath, result.errors);
    if (!document) return result;
    ContentParseContext context;
    context.behaviours = &types.behaviours;
    context.fetchTemplate = [this, &chain](std::string_view name, ContentErrors& errors) {
        return FetchTemplate(name, errors, chain);
    };
    result.file = ParseContentFile(*document, relativePath, isTemplate, context, result.errors);
    return result;
}

std::shared_ptr<const ContentFile> Content::FetchTemplate(std::string_view name,
                                                          ContentErrors& errors,
                                                          std::vector<std::string>& chain) const {
    {
        // Held for the lookup only. The parse below comes back into this function for nested
        // templates and takes the lock again, so holding it throughout would block on itself.
        std::lock_guard lock(templateMutex);
        const auto it = templates.find(name);
        if (it != templates.end()) {
            // Errors are replayed to each user of a cached template, so a scene that places a
            // broken template fails too. The repeats are taken out later by RemoveDuplicates.
            errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
            return it->second.file;
        }
    }
    const auto fileIt = templateFiles.find(name);
    if (fileIt == templateFiles.end()) return nullptr; // the placement reports it as missing
    // Finds a template that leads back to itself, which would otherwise recurse without end. If A
    // places B and B places A, the chain is [A, B] when A is asked for again, and the message
    // reads "A → B → A".
    if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
        std::string loop;
        for (const std::string& step : chain)
            loop += step + " → ";
        errors.push_back({fileIt->second, "",
                          fmt::format("template '{}' places itself: {}{}", name, loop, name)});
        return nullptr;
    }
    chain.emplace_back(name);
    ParseResult parsed = ParseFile(fileIt->second, true, chain);
    // Popped once parsed, so the chain holds only templates still in progress; placing the same
    // template twice side by side is no loop.
    chain.pop_back();
    // The entry found in the map is used whether or not this thread added it, so callers share one
    // parsed file. A failed parse is stored as well, with a null file, and is not tried again
    // until Open clears the cache.
    std::lock_guard lock(templateMutex);
    // Another thread may have parsed it meanwhile; both results are the same.
    const auto [it, added] =
        templates.emplace(std::string(name), TemplateEntry{parsed.file, parsed.errors});
    errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
    return it->second.file;
}

// The context keeps pointers to `errors` and the asset store, so both must outlive the build that
// uses it. A buildIndex of -1 means the objects belong to no build entry.
BuildContext Content::MakeBuildContext(ContentErrors& errors, int buildIndex, bool check) {
    BuildContext context;
    context.engine = &engine;
    context.assets = assets.get();
    context.templateExists = [this](std::string_view name) { return HasTemplate(name); };
    context.errors = &errors;
    context.buildCount = BuildCount();
    if (check) {
        // When checking, facts are only collected, since the scenes they must match may not have
        // been read yet. A live build compares them at once instead.
        context.checkAcrossScenes = [this, buildIndex](const SceneFacts& built) {
            // The same file may be listed under more than one index: each holds what it offers.
            for (int i = 0; buildIndex >= 0 && i < BuildCount(); ++i) {
                // With a build list of [base, a, a], checking "a" as index 1 stores its offers
                // under both 1 and 2.
                if (buildList[static_cast<std::size_t>(i)] ==
                    buildList[static_cast<std::size_t>(buildIndex)])
                    sceneOffers[i] = built.offers;
            }
            for (const SceneRequirement& r : built.requirements)
                requirements.insert_or_assign({r.file, r.pointer}, r);
        };
    } else {
        context.checkAcrossScenes = [this, buildIndex, &errors](const SceneFacts& built) {
            MatchAcrossScenes(buildIndex, built, errors);
        };
    }
    return context;
}

void Content::RecordFailedLoad(const ContentErrors& errors) {
    // Keeps the first failure only, since later ones are often its results; Open clears it.
    if (firstFailedLoad.empty()) firstFailedLoad = errors;
}

// ---------------------------------------------------------------- scenes

// A build without threads (the browser's) parses on the main thread instead: the deferred task
// runs when the next frame's input phase collects it.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch ParseLaunch = std::launch::deferred;
#else
// The policy is given explicitly because std::async without one may choose to defer the work.
constexpr std::launch ParseLaunch = std::launch::async;
#endif

// Returns a usable operation in each case. A bad index gives one that is already done and holds
// its error, and no task is started.
std::shared_ptr<SceneOperation> Content::LoadSceneAsync(int buildIndex) {
    auto operation = std::make_shared<SceneOperation>();
    operation->engine = &engine;
    operation->buildIndex = buildIndex;
    const bool inRange = buildIndex >= 0 && buildIndex < BuildCount();
    if (!inRange || buildList[static_cast<std::size_t>(buildIndex)].empty()) {
        operation->errors.push_back(
            !inRange
                ? ContentError{std::string(BuildFile), "/scenes",
                               BuildCount() == 0
                                   ? fmt::format("build index {} is out of range: the build lists "
                                                 "no scenes",
                                                 buildIndex)
                                   : fmt::format("build index {} is out of range; expected 0..{}",
                                                 buildIndex, BuildCount() - 1)}
                : ContentError{
                      std::string(BuildFile), AppendPointer("/scenes", std::to_string(buildIndex)),
                      "this build list entry is not a usable scene file (see the errors of Open)"});
        operation->done = true;
        RecordFailedLoad(operation->errors);
        Report(operation->errors);
        return operation;
    }
    const std::string file = buildList[static_cast<std::size_t>(buildIndex)];
    PendingLoad load;
    load.operation = operation;
    // The path is captured by copy and the chain is local to the task, so parallel parses share
    // neither. Only parsing happens here; scenes and objects are left to FinishLoad.
    load.parsing = std::async(ParseLaunch, [this, file] {
        std::vector<std::string> chain;
        return ParseFile(file, false, chain);
    });
    pendingLoads.push_back(std::move(load));
    return operation;
}

void Content::SampleInput() {
    // Created-hooks of a finished load may ask for further loads; those wait for the next frame.
    std::vector<PendingLoad> loads;
    loads.swap(pendingLoads);
    for (PendingLoad& load : loads) {
        // A deferred task reports `deferred`, not `timeout`, so it counts as ready and is parsed
        // by get() in FinishLoad. With waitForParsing set, an unfinished task is accepted too, and
        // get() blocks until it ends.
        const bool parsed =
            options.waitForParsing ||
            load.parsing.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
        if (!parsed) {
            // Goes back in the queue for the next call. Loads therefore finish as their parses
            // end, which need not be the order in which they were asked for.
            pendingLoads.push_back(std::move(load));
            continue;
        }
        FinishLoad(load);
    }
}

void Content::FinishLoad(PendingLoad& load) {
    // get() empties the future, so a load can be finished only once.
    ParseResult parsed = load.parsing.get();
    SceneOperation& operation = *load.operation;
    if (parsed.file) {
        const std::string& file = buildList[static_cast<std::size_t>(operation.buildIndex)];
        Scene& scene = engine.CreateScene(StemOf(file, SceneSuffix), operation.buildIndex);
        const std::vector<SceneObject*> roots =
            BuildObjects(*parsed.file, scene, nullptr,
                         MakeBuildContext(parsed.errors, operation.buildIndex, false));
        // The builder adds to the same list as the parser, so one error from either stage fails
        // the whole load, and no listener hears of the scene.
        if (parsed.errors.empty()) {
            operation.scene = &scene;
            for (const auto& listener : loadListeners)
                listener(scene);
        } else {
            engine.UnloadScene(scene); // empty: it goes at the end of this frame, never active
        }
    }
    RemoveDuplicates(parsed.errors);
    operation.errors = std::move(parsed.errors);
    // Set after the scene and the errors, so whoever sees `done` finds the result complete.
    operation.done = true;
    if (operation.Failed()) RecordFailedLoad(operation.errors);
    Report(operation.errors);
    ReturnFreePages();
}

std::shared_ptr<SceneOperation> Content::UnloadSceneAsync(Scene& scene) {
    auto operation = std::make_shared<SceneOperation>();
    operation->engine = &engine;
    operation->buildIndex = scene.BuildIndex();
    engine.UnloadScene(scene);
    // The unload is not finished yet: the operation stays open until AfterDestruction finds the
    // scene gone from the engine's list.
    pendingUnloads.push_back({operation, &scene});
    return operation;
}

std::shared_ptr<SceneOperation> Content::UnloadSceneAsync(int buildIndex) {
    if (Scene* scene = engine.FindSceneByBuildIndex(buildIndex)) return UnloadSceneAsync(*scene);
    auto operation = std::make_shared<SceneOperation>();
    operation->engine = &engine;
    operation->buildIndex = buildIndex;
    // A scene that is not loaded gives an operation that is done at once with an error. Unlike a
    // bad load, it is not kept as the first failed load.
    operation->errors.push_back({std::string(BuildFile), "/scenes",
                                 fmt::format("no loaded scene has build index {}", buildIndex)});
    operation->done = true;
    Report(operation->errors);
    return operation;
}

void Content::AfterDestruction() {
    // The scene may already be destroyed, so its address is compared and never followed. An
    // operation completes on the first call that no longer finds it listed.
    std::erase_if(pendingUnloads, [&](const PendingUnload& unload) {
        const auto& scenes = engine.Scenes();
        const bool listed = std::any_of(scenes.begin(), scenes.end(),
                                        [&](const auto& s) { return s.get() == unload.scene; });
        if (listed) return false;
        unload.operation->done = true;
        return true;
    });
}

// ---------------------------------------------------------------- templates

SceneObject* Content::CreateCopy(const TemplateRef& ref, SceneObject* parent) {
    return Copy(ref.name, parent, nullptr, nullptr);
}

SceneObject* Content::CreateCopy(std::string_view templateName, SceneObject* parent) {
    return Copy(templateName, parent, nullptr, nullptr);
}

SceneObject* Content::CreateCopy(const TemplateRef& ref, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
    return Copy(ref.name, parent, &position, &rotation);
}

SceneObject* Content::Copy(std::string_view name, SceneObject* parent, const Vec3* position,
                           const Quat* rotation) {
    ContentErrors errors;
    std::vector<std::string> chain;
    std::shared_ptr<const ContentFile> file = FetchTemplate(name, errors, chain);
    // A null file without errors means that no template has this name, and the message is written
    // here. A template that exists but failed to parse has brought its own errors.
    if (!file && errors.empty()) {
        errors.push_back(
            {std::string(name.empty() ? "(no template)" : name), "",
             name.empty()
                 ? "a copy of an empty template reference was asked for; set the field in the "
                   "content"
                 : "missing template; expected a templates/.../<name>.template.json file"});
    }
    SceneObject* root = nullptr;
    if (file) {
        // One outer batch: the copy is placed before its hooks run.
        Engine::HookBatch batch(engine);
        // The copy joins its parent's scene, which need not be the active one; without a parent it
        // goes to the active scene.
        Scene& scene = parent ? parent->GetScene() : engine.ActiveScene();
        const std::vector<SceneObject*> roots =
            BuildObjects(*file, scene, parent, MakeBuildContext(errors, -1, false));
        if (!roots.empty()) {
            // Only the first root is placed and returned. Without a position and rotation it keeps
            // the placement that the build gave it.
            root = roots.front();
            if (position && rotation) root->SetPositionAndRotation(*position, *rotation);
        }
    }
    RemoveDuplicates(errors);
    // Errors go to the log and not to the caller, who sees a failed fetch only as a null result.
    Report(errors);
    return root;
}

// ---------------------------------------------------------------- checks

ContentErrors Content::CheckFile(const std::string& relativePath) {
    const bool isTemplate = EndsWith(relativePath, TemplateSuffix);
    std::vector<std::string> chain;
    // Starting the chain with the template's own name shows a loop at the first placement: Enemy
    // placing Enemy is reported as "Enemy → Enemy" without parsing the file a second time.
    if (isTemplate) chain.push_back(StemOf(relativePath, TemplateSuffix));
    ParseResult parsed = ParseFile(relativePath, isTemplate, chain);
    if (parsed.file) {
        Scene& scratch = engine.CreateScene("check", -1);
        const auto listed = std::find(buildList.begin(), buildList.end(), relativePath);
        // Templates and scenes outside the build list get -1: their requirements are still
        // recorded, but no offers, as there is no index to store them under.
        const int buildIndex = isTemplate || listed == buildList.end()
                                   ? -1
                                   : static_cast<int>(std::distance(buildList.begin(), listed));
        BuildContext context = MakeBuildContext(parsed.errors, buildIndex, true);
        context.discardAfterBuilding = true;
        (void)BuildObjects(*parsed.file, scratch, nullptr, context);
        // The scratch scene exists only to build in, and is unloaded whether or not the build
        // found errors.
        engine.UnloadScene(scratch);
    }
    RemoveDuplicates(parsed.errors);
    return parsed.errors;
}

ContentErrors CheckContent(const std::filesystem::path& directory, const ContentTypes& types) {
    EngineConfig config;
    // The problems are returned to the caller, so the log's console output is turned off.
    config.log.console = false;
    Engine engine(config);
    Content& content = engine.Module<Content>();
    // Must come before Open, which looks up asset types while it reads the asset files.
    content.Types() = types;
    ContentErrors all = content.Open(directory);
    // Templates are checked on their own as well, so one that no scene places is still covered.
    for (const std::string& file : content.TemplateFiles()) {
        ContentErrors found = content.CheckFile(file);
        all.insert(all.end(), found.begin(), found.end());
    }
    for (const std::string& file : content.SceneFiles()) {
        ContentErrors found = content.CheckFile(file);
        all.insert(all.end(), found.begin(), found.end());
    }
    // Comes after the loops because the CheckFile calls record what scenes offer and require, and
    // a match needs the facts of the whole folder.
    ContentErrors across = content.CheckAcrossScenes();
    all.insert(all.end(), across.begin(), across.end());
    // A broken template is met again by every file that places it: list each error once.
    RemoveDuplicates(all);
    return all;
}

} // namespace engine
