// Parsing the shape of scene and template files.
#include "engine/assets/content_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace engine {
namespace {

// Text for the error on an unknown member only; the accepted names are the branches of
// ParseObject, so a new branch needs its name added here too.
constexpr const char* ObjectMembers = "id, name, tag, layer, active, position, rotation, scale, "
                                      "behaviours, children, template, overrides";

// Walks the JSON of one file from the root list down, filling descriptions and appending an error
// for each thing it cannot use. It goes on after an error, so one pass can list several mistakes.
// Use a new parser for each file, since the ids seen so far live in it. It keeps references to the
// context and the error list, which must outlive it.
class FileParser {
public:
    FileParser(std::string file, const ContentParseContext& context, ContentErrors& errors)
        : file(std::move(file)), context(context), errors(errors) {}

    // Serves both the root list and each "children" list, calling itself through ParseObject for
    // deeper levels. The pointer grows with the depth: the first child of the second root is
    // "/objects/1/children/0".
    void ParseObjects(const Json& list, const std::string& pointer,
                      std::vector<ObjectDescription>& out) {
        if (!list.is_array()) return Expected(pointer, "an array of objects", list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The entry is made first and filled in place. Children go into the entry's own list,
            // so the reference to out.back() stays valid during the recursion. A bad object stays
            // in the list, but its error makes ParseContentFile drop the whole tree.
            out.emplace_back();
            ParseObject(list[i], AppendPointer(pointer, std::to_string(i)), out.back());
        }
    }

private:
    // Members may come in any order and all are optional here; one that is not written leaves the
    // description's default in place.
    void ParseObject(const Json& j, const std::string& pointer, ObjectDescription& object) {
        object.pointer = pointer;
        if (!j.is_object()) return Expected(pointer, "an object", j);
        for (const auto& [key, value] : j.items()) {
            const std::string at = AppendPointer(pointer, key);
            if (key == "id") {
                ReadId(value, at, object.id);
            } else if (key == "name") {
                object.name = ReadString(value, at);
            } else if (key == "tag") {
                object.tag = ReadString(value, at);
            } else if (key == "layer") {
                // The kind is tested before the value is read, so 3.0 is refused as a
                // floating-point number. Reading 64 bits before narrowing to int keeps a huge
                // number from wrapping into the range.
                if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
                    value.get<std::int64_t>() <= 31) {
                    object.layer = value.get<int>();
                } else {
                    Fail(at, fmt::format("expected a layer number 0..31, found {}", Found(value)));
                }
            } else if (key == "active") {
                if (value.is_boolean()) {
                    object.active = value.get<bool>();
                } else {
                    Expected(at, "true or false", value);
                }
            } else if (key == "position") {
                object.position = ReadVec3(value, at, "[x, y, z]");
            } else if (key == "rotation") {
                object.rotation = ReadVec3(value, at, "Euler angles in degrees [x, y, z]");
            } else if (key == "scale") {
                object.scale = ReadVec3(value, at, "[x, y, z]");
            } else if (key == "behaviours") {
                ParseBehaviours(value, at, object.behaviours);
            } else if (key == "children") {
                ParseObjects(value, at, object.children);
            } else if (key == "template") {
                ParsePlacement(value, at, object);
            } else if (key == "overrides") {
                // Only the outer shape is checked here: each behaviour id must lead to an object.
                // An empty object passes too.
                if (value.is_object() && std::all_of(value.begin(), value.end(),
                                                     [](const Json& v) { return v.is_object(); })) {
                    object.overrides = value;
                } else {
                    Expected(at, "an object of { \"<behaviour id in the template>\": { fields } }",
                             value);
                }
            } else {
                Fail(at, fmt::format("unknown member '{}' of an object; expected one of: {}", key,
                                     ObjectMembers));
            }
        }
        // Tested after the loop because "overrides" can be met before "template". Null stands for
        // no overrides, so even an empty object needs a template beside it.
        if (!object.overrides.is_null() && object.templateName.empty()) {
            Fail(AppendPointer(pointer, "overrides"),
                 "overrides belong to a template placement; add \"template\"");
        }
    }

    // Stores the name and the parsed template, which is shared through the context and not copied
    // into this tree.
    void ParsePlacement(const Json& value, const std::string& at, ObjectDescription& object) {
        if (!value.is_string() || value.get<std::string>().empty()) {
            return Expected(at, "the name of a template (a string)", value);
        }
        object.templateName = value.get<std::string>();
        // A null result has two causes. If the fetch added errors, the template exists but is
        // broken and those errors tell why; if it added none, there is no such template and the
        // error is made here, at the placement.
        const std::size_t before = errors.size();
        object.placed = context.fetchTemplate(object.templateName, errors);
        if (!object.placed && errors.size() == before) {
            Fail(at, fmt::format("missing template '{}'; expected the name of a "
                                 "templates/.../<name>.template.json file",
                                 object.templateName));
        }
    }

    // Each entry is read into a local description and moved to the list only if its type was
    // found, so every listed behaviour has a type to build from.
    void ParseBehaviours(const Json& list, const std::string& pointer,
                         std::vector<BehaviourDescription>& out) {
        if (!list.is_array()) return Expected(pointer, "an array of behaviours", list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& j = list[i];
            const std::string at = AppendPointer(pointer, std::to_string(i));
            if (!j.is_object()) {
                Expected(at, "a behaviour {\"type\": \"...\", \"fields\": {...}}", j);
                continue;
            }
            BehaviourDescription b;
            b.pointer = at;
            // A behaviour written without "fields" still carries an empty object, not null.
            b.fields = Json::object();
            bool hasType = false;
            for (const auto& [key, value] : j.items()) {
                const std::string memberAt = AppendPointer(at, key);
                if (key == "type") {
                    // Set before the value is looked at, so a wrong or unknown type gives one
                    // error and not a second one saying that "type" is absent.
                    hasType = true;
                    if (!value.is_string()) {
                        Expected(memberAt, "the name of a behaviour type (a string)", value);
                    } else if (!(b.type = context.behaviours->Find(value.get<std::string>()))) {
                        Fail(memberAt, fmt::format("unknown behaviour type '{}'; register it with "
                                                   "BehaviourRegistry::Register",
                                                   value.get<std::string>()));
                    }
                } else if (key == "id") {
                    ReadId(value, memberAt, b.id);
                } else if (key == "enabled") {
                    if (value.is_boolean()) {
                        b.enabled = value.get<bool>();
                    } else {
                        Expected(memberAt, "true or false", value);
                    }
                } else if (key == "fields") {
                    if (value.is_object()) {
                        b.fields = value;
                    } else {
                        Expected(memberAt, "an object of field values", value);
                    }
                } else {
                    Fail(memberAt,
                         fmt::format(
                             "unknown member '{}' of a behaviour; expected one of: type, id, "
                             "enabled, fields",
                             key));
                }
            }
            if (!hasType) Fail(at, "a behaviour needs \"type\", the name of its behaviour type");
            if (b.type) out.push_back(std::move(b));
        }
    }

    // Objects and behaviours both come through here, which is how an object "door" and a behaviour
    // "door" in one file clash. Ids inside a placed template are not entered, because that file is
    // parsed apart from this one.
    void ReadId(const Json& value, const std::string& at, std::string& id) {
        if (!value.is_string() || value.get<std::string>().empty())
            return Expected(at, "a local id (a non-empty string)", value);
        id = value.get<std::string>();
        // With a slash allowed, an id "door/handle" could not be told from "handle" inside the
        // placement "door".
        if (id.find('/') != std::string::npos) {
            return Fail(
                at,
                fmt::format("local id '{}' has a '/'; that separates a placement's id from an id "
                            "inside its template",
                            id));
        }
        if (!ids.insert(id).second)
            Fail(at, fmt::format("local id '{}' is used twice in this file", id));
    }

    std::optional<std::string> ReadString(const Json& value, const std::string& at) {
        if (value.is_string()) return value.get<std::string>();
        Expected(at, "a string", value);
        return std::nullopt;
    }

    // Whole numbers are accepted as well as fractions, and all become float. Any other length or a
    // non-number element gives one error for the whole array, not one per element.
    std::optional<Vec3> ReadVec3(const Json& value, const std::string& at, const char* shape) {
        if (value.is_array() && value.size() == 3 &&
            std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_number(); })) {
            return Vec3{value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        }
        Expected(at, fmt::format("3 numbers {}", shape), value);
        return std::nullopt;
    }

    // Shows a number itself, so layer 40 reads "found 40"; for other values the kind is enough.
    static std::string Found(const Json& value) {
        return value.is_number() ? value.dump() : std::string(DescribeJsonKind(value));
    }
    void Expected(const std::string& at, std::string_view expected, const Json& found) {
        Fail(at, fmt::format("expected {}, found {}", expected, DescribeJsonKind(found)));
    }
    // Records and returns; nothing is thrown. Callers that must stop do so with their own return.
    void Fail(const std::string& at, std::string message) {
        errors.push_back({file, at, std::move(message)});
    }

    std::string file;
    const ContentParseContext& context;
    ContentErrors& errors;
    std::set<std::string> ids; // local ids of objects and behaviours share one namespace per file
};

} // namespace

// Returns a tree only if this call added no error, otherwise nullptr with the reasons in the list.
// Errors already there from other files do not count against this one.
std::shared_ptr<const ContentFile> ParseContentFile(const Json& document, std::string file,
                                                    bool isTemplate,
                                                    const ContentParseContext& context,
                                                    ContentErrors& errors) {
    ENGINE_ASSERT(context.behaviours && context.fetchTemplate,
                  "ParseContentFile needs behaviour types and templates");
    const std::size_t before = errors.size();
    auto parsed = std::make_shared<ContentFile>();
    parsed->file = file;
    FileParser parser(file, context, errors);
    if (!document.is_object()) {
        errors.push_back({file, "",
                          fmt::format("expected an object {{\"objects\": [...]}}, found {}",
                                      DescribeJsonKind(document))});
        return nullptr;
    }
    // Unknown members do not end the parse, so mistakes in "objects" are listed in the same pass.
    for (const auto& [key, value] : document.items()) {
        if (key != "objects") {
            errors.push_back({file, AppendPointer("", key),
                              fmt::format("unknown member '{}'; expected \"objects\"", key)});
        }
    }
    const auto objects = document.find("objects");
    if (objects == document.end()) {
        errors.push_back({file, "", "missing member \"objects\", the array of root objects"});
    } else {
        parser.ParseObjects(*objects, "/objects", parsed->roots);
        // A value that is not an array was reported by ParseObjects already, so the count is
        // tested for arrays only: 0 or 2 roots are refused, 1 passes.
        if (isTemplate && objects->is_array() && objects->size() != 1) {
            errors.push_back(
                {file, "/objects",
                 fmt::format("a template has exactly one root object, found {}", objects->size())});
        }
    }
    // Errors that fetching a placed template added count too, so a file placing a broken template
    // is refused as well. This is also why the parser may leave half-read entries behind: they go
    // with the tree.
    if (errors.size() != before) return nullptr;
    return parsed;
}

} // namespace engine
