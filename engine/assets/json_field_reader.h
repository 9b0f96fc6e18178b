#pragma once
// Reads JSON members into authored fields: the one place that knows how each field kind is
// written in content files and records. Mistakes become ContentErrors, never crashes.

#include "engine/assets/content_error.h"
#include "engine/assets/field_visitor.h"
#include "engine/assets/json_limits.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

class AssetStore;

/// Where the local ids of the file being read lead (objects and behaviours of one scene file or
/// one template copy).
class ReferenceScope {
public:
    virtual ~ReferenceScope() = default;
    /// The object with local id `id`, or nullptr.
    [[nodiscard]] virtual SceneObject* FindObject(std::string_view id) const = 0;
    /// The behaviour with local id `id`, or nullptr.
    [[nodiscard]] virtual Behaviour* FindBehaviour(std::string_view id) const = 0;
};

struct FieldReadContext {
    std::string file;                ///< for messages
    ContentErrors* errors = nullptr; ///< where mistakes go (required)
    const ReferenceScope* references =
        nullptr;                        ///< null: object and behaviour references are refused
    const AssetStore* assets = nullptr; ///< null: asset references are refused
    /// True when a template of that name exists; null: template names are not checked.
    std::function<bool(std::string_view)> templateExists;
    /// Content files refuse members that are not fields; records read from saved text ignore them.
    bool refuseUnknownMembers = true;
};

/// Reads the members of JSON object `object` (at `pointer`) into the fields that `visit` lists.
/// Missing members keep their current values. `owner` names the behaviour or record in messages.
void ReadFields(const Json& object, std::string_view pointer, const FieldReadContext& context,
                const std::function<void(FieldVisitor&)>& visit, std::string_view owner);

/// Parses JSON text; on a syntax error appends "invalid JSON at line L, column C: ..." for `file`.
/// A text longer than `maxBytes` or nested deeper than MaxJsonDepth is refused before parsing.
[[nodiscard]] std::optional<Json> ParseJsonText(std::string_view text, std::string_view file,
                                                ContentErrors& errors,
                                                std::size_t maxBytes = MaxContentFileBytes);

/// Short name of a JSON value's kind, for messages ("a string", "an array").
[[nodiscard]] std::string_view DescribeJsonKind(const Json& value);

} // namespace engine
