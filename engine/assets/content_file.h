#pragma once
// The parsed form of a scene file or a template file (one format for both): a tree of object
// descriptions with their behaviours and still-unread fields. Parsing checks the shape of the
// file and the behaviour type names; the fields are read when objects are built, because
// references need the built objects. Parsing touches no engine state, so it runs on a worker.

#include "engine/assets/behaviour_registry.h"
#include "engine/assets/content_error.h"
#include "engine/assets/json_field_reader.h"
#include "engine/math/math.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ContentFile;

struct BehaviourDescription {
    const BehaviourRegistry::Entry* type = nullptr;
    std::string id; ///< local id, may be empty
    bool enabled = true;
    Json fields;         ///< the "fields" object, read when the object is built
    std::string pointer; ///< of this entry in its file
};

struct ObjectDescription {
    std::string id;      ///< local id, may be empty
    std::string pointer; ///< of this entry in its file
    // Set members only; a plain object fills the rest with defaults, a template placement keeps
    // the template's values for them.
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation; ///< Euler degrees
    std::optional<Vec3> scale;
    std::vector<BehaviourDescription> behaviours;
    std::vector<ObjectDescription> children;

    // --- template placement ---
    std::string templateName;                  ///< non-empty: this object is a copy of a template
    std::shared_ptr<const ContentFile> placed; ///< that template, parsed
    Json overrides;                            ///< { "<id in the template>": { field: value } }
};

struct ContentFile {
    std::string file;                     ///< path relative to the content folder
    std::vector<ObjectDescription> roots; ///< a template has exactly one
};

/// What parsing needs from outside: the behaviour types and a way to fetch placed templates.
struct ContentParseContext {
    const BehaviourRegistry* behaviours = nullptr;
    /// The parsed template `name`, or nullptr (with errors added) when missing or broken.
    std::function<std::shared_ptr<const ContentFile>(std::string_view name, ContentErrors& errors)>
        fetchTemplate;
};

/// Parses a scene or template document; returns nullptr when it has errors (all are reported).
/// `isTemplate` asks for exactly one root object.
[[nodiscard]] std::shared_ptr<const ContentFile>
ParseContentFile(const Json& document, std::string file, bool isTemplate,
                 const ContentParseContext& context, ContentErrors& errors);

} // namespace engine
