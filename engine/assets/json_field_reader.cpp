// Reading fields from JSON. The reader keeps a stack of the JSON containers it is inside (the
// object of a behaviour's fields, a nested record, an array), so that one visitor serves every
// depth and each error carries the exact pointer of the member at fault.
#include "engine/assets/json_field_reader.h"

#include "engine/assets/asset_store.h"
#include "engine/scene/scene_object.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

namespace engine {

// Supplies the "found ..." half of the error messages. The returned views point at string
// literals, so they do not depend on `value` staying alive.
std::string_view DescribeJsonKind(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number with a fraction";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "an unusable value";
    }
}

// Each failure path adds one error and returns nullopt. Syntax errors and oversized numbers have
// no member to point at, so their pointer is empty and the position, if known, goes into the
// message.
std::optional<Json> ParseJsonText(std::string_view text, std::string_view file,
                                  ContentErrors& errors, std::size_t maxBytes) {
    // Runs before the parser, so a text over the limits is reported without Json::parse ever
    // building a document from it.
    if (std::optional<JsonLimitBreach> breach = CheckJsonLimits(text, maxBytes)) {
        errors.push_back(
            {std::string(file), std::move(breach->pointer), std::move(breach->message)});
        return std::nullopt;
    }
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        std::string what = e.what();
        const auto at = what.find(" at line ");
        const auto colon = what.find(": ", at == std::string::npos ? 0 : at);
        std::string where = at == std::string::npos || colon == std::string::npos
                                ? std::string()
                                : what.substr(at, colon - at);
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        errors.push_back({std::string(file), "", "invalid JSON" + where + ": " + detail});
        return std::nullopt;
    } catch (const Json::out_of_range&) {
        // A number too large for a double ("1e999") is refused by the parser without a position.
        errors.push_back(
            {std::string(file), "",
             "invalid JSON: a number is too large; expected numbers that fit a double"});
        return std::nullopt;
    }
}

namespace {

bool ParseHexByte(std::string_view text, float& out) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars stops at the first character that is not a hex digit and still reports success,
    // so "1g" is caught only by comparing `end` with the end of the text. "ff" gives 255 / 255 =
    // 1.0, "80" gives 128 / 255, about 0.502.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = static_cast<float>(value) / 255.0f;
    return true;
}

// Each Visit passes a lambda to Read, which looks the name up in the innermost frame and calls the
// lambda only when there is a value. Arrays and records push a frame of their own and visit their
// contents with this same reader, so nested fields take the same path.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(const FieldReadContext& context) : context(context) {}

    /// Reads `object` with `visit`, then reports members no field took.
    void ReadObject(const Json& object, const std::string& pointer,
                    const std::function<void(FieldVisitor&)>& visit, std::string_view owner) {
        if (!object.is_object()) {
            Fail(pointer, fmt::format("expected an object with the fields of {}, found {}", owner,
                                      DescribeJsonKind(object)));
            return;
        }
        // From here until the pop, every name looked up by Read or Refuse refers to a member of
        // `object`. Pushes and pops must stay paired, or later fields would be searched in the
        // wrong container.
        frames.push_back({&object, pointer, {}, {}});
        visit(*this);
        // Nested records and arrays have popped their own frames by now, so the last frame is the
        // one pushed above. It is taken out whole because its `seen` and `order` are needed for
        // the check below.
        Frame frame = std::move(frames.back());
        frames.pop_back();
        if (!context.refuseUnknownMembers) return;
        for (const auto& [key, value] : object.items()) {
            // With fields speed and kind and the object {"sped": 3}, `order` holds both names and
            // `seen` is empty. The speed variable keeps its value, and the error says unknown
            // field 'sped', expected one of: speed, kind.
            if (frame.seen.count(key) > 0) continue;
            std::string known;
            for (const std::string& name : frame.order)
                known += (known.empty() ? "" : ", ") + name;
            Fail(AppendPointer(pointer, key),
                 fmt::format("unknown field '{}' of {}; expected one of: {}", key, owner,
                             known.empty() ? "(it has no fields)" : known));
        }
    }

    // --- plain kinds ---
    void Visit(std::string_view name, bool& value) override {
        Read(name, [&](const Json& j, const std::string& at) {
            // Nothing is converted between kinds: 1 or "true" is an error here. An explicit null
            // is an error too for plain values such as this one, unlike a missing member, which
            // keeps the current value.
            if (!j.is_boolean()) return Expected(at, "true or false", j);
            value = j.get<bool>();
        });
    }
    void Visit(std::string_view name, int& value) override {
        Read(name, [&](const Json& j, const std::string& at) {
            if (!ReadInteger(j, at, value)) return;
        });
    }
    void Visit(std::string_view name, float& value) override {
        Read(name, [&](const Json& j, const std::string& at) {
            // is_number also holds for integers, so 3 is accepted and read as 3.0.
            if (!j.is_number()) return Expected(at, "a number", j);
            value = j.get<float>();
        });
    }
    void Visit(std::string_view name, double& value) override {
        Read(name, [&](const Json& j, const std::string& at) {
            if (!j.is_number()) return Expected(at, "a number", j);
            value = j.get<double>();
        });
    }
    void Visit(std::string_view name, std::string& value) override {
        Read(name, [&](const Json& j, const std::string& at) {
            if (!j.is_string()) return Expected(at, "a string", j);
            value = j.get<std::string>();
        });
    }
    void Visit(std::string_view name, Vec2& value) override {
        // ReadVector writes through the address of x, so the vector types must keep their float
        // components adjacent and in the order x, y, z, w.
        ReadVector(name, &value.x, 2, "[x, y]");
    }
    void Visit(std::string_view name, Vec3& value) override {
        ReadVector(name, &value.x, 3, "[x, y, z]");
    }
    void Visit(std::string_view name, Vec4& value) override {
        ReadVector(name, &value.x, 4, "[x, y, z, w]");
    }
    void Visit(std::string_view name, Quat& value) override {
        Vec3 degrees = ToEulerDegrees(value);
        // Converts back only when new angles were read. A missing or malformed member leaves the
        // quaternion exactly as it was, without a round trip through Euler angles.
        if (ReadVector(name, &degrees.x, 3, "Euler angles in degrees [x, y, z]"))
            value = EulerDegrees(degrees);
    }
    void Visit(std::string_view name, Colour& value) override {
        Read(name, [&](const Json& j, const std::string& at) {
            constexpr const char* expected =
                "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b] / [r, g, b, a] in 0..1";
            if (j.is_string()) {
                const std::string text = j.get<std::string>();
                Colour c;
                // Must be tested before the substr calls below, which throw when they start past
                // the end of a short string.
                const bool shapeOk = (text.size() == 7 || text.size() == 9) && text[0] == '#';
                const std::string_view v(text);
                // Decodes into the temporary `c`, so a bad digit in a later channel cannot leave
                // `value` half changed. With the seven-character form, alpha stays as a default
                // Colour has it.
                if (shapeOk && ParseHexByte(v.substr(1, 2), c.r) &&
                    ParseHexByte(v.substr(3, 2), c.g) && ParseHexByte(v.substr(5, 2), c.b) &&
                    (text.size() == 7 || ParseHexByte(v.substr(7, 2), c.a))) {
                    value = c;
                    return;
                }
                return Fail(at, fmt::format("expected {}, found \"{}\"", expected, text));
            }
            if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
                std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
                // Three numbers mean an opaque colour: [1, 0.5, 0] gets alpha 1.
                value = Colour{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                               j.size() == 4 ? j[3].get<float>() : 1.0f};
                return;
            }
            Expected(at, expected, j);
        });
    }

    // --- references ---
    void Visit(std::string_view name, TemplateRef& value) override {
        Read(name, [&](const Json& j, const std::string& at) {
            // The cast to void keeps the lambda's return type the same on all paths, since
            // Expected and Fail return void.
            if (j.is_null()) return void(value = TemplateRef{});
            if (!j.is_string()) return Expected(at, "the name of a template (a string) or null", j);
            const std::string templateName = j.get<std::string>();
            // The lookup is optional: with no templateExists function, any string is taken as the
            // name.
            if (context.templateExists && !context.templateExists(templateName)) {
                return Fail(at, fmt::format("missing template '{}'; expected the name of a "
                                            "templates/.../<name>.template.json file",
                                            templateName));
            }
            value = TemplateRef{templateName};
        });
    }
    void Visit(std::string_view name, Ref<SceneObject>& value) override {
        Read(name, [&](const Json& j, const std::string& at) {
            if (j.is_null()) return value.Reset();
            if (!CheckReference(j, at, "an object")) return;
            const std::string id = j.get<std::string>();
            // Object ids are tried first, and a behaviour's id then stands for the object that
            // carries it. If an object and a behaviour share an id, the object wins here, while
            // VisitBehaviourRef prefers the behaviour.
            SceneObject* target = context.references->FindObject(id);
            if (!target) {
                if (Behaviour* b = context.references->FindBehaviour(id)) target = &b->Object();
            }
            if (!target) {
                return Fail(
                    at, fmt::format("dangling reference: no object with id '{}' in this file", id));
            }
            value = Ref<SceneObject>(*target);
        });
    }
    void VisitBehaviourRef(std::string_view name, BehaviourRefSlot& slot) override {
        Read(name, [&](const Json& j, const std::string& at) {
            if (j.is_null()) return slot.Set(nullptr);
            if (!CheckReference(j, at, "a " + slot.TypeName())) return;
            const std::string id = j.get<std::string>();
            if (Behaviour* b = context.references->FindBehaviour(id)) {
                // An id that names a behaviour of the wrong type ends the search with an error; it
                // is not tried again as an object id.
                if (!slot.Accepts(*b)) {
                    return Fail(at, fmt::format("'{}' is a {}, expected a {}", id, b->TypeName(),
                                                slot.TypeName()));
                }
                return slot.Set(b);
            }
            SceneObject* object = context.references->FindObject(id);
            if (!object) {
                return Fail(
                    at, fmt::format(
                            "dangling reference: no object or behaviour with id '{}' in this file",
                            id));
            }
            // An object id stands for that object's behaviour of the wanted type.
            for (const auto& b : object->Behaviours()) {
                // The first match in the object's behaviour order is taken. To refer to a later
                // behaviour of the same type, the content has to name that behaviour's own id.
                if (slot.Accepts(*b)) return slot.Set(b.get());
            }
            Fail(at, fmt::format("object '{}' has no {}", id, slot.TypeName()));
        });
    }
    void VisitAssetRef(std::string_view name, AssetRefSlot& slot) override {
        Read(name, [&](const Json& j, const std::string& at) {
            if (j.is_null()) return slot.Set(nullptr);
            if (!j.is_string()) return Expected(at, "the name of an asset (a string) or null", j);
            if (!context.assets) return Fail(at, "asset references cannot be read here");
            const std::string assetName = j.get<std::string>();
            StoredAssetBase* stored = context.assets->FindStored(assetName);
            if (!stored) {
                return Fail(at, fmt::format("missing asset '{}'; expected the name of an "
                                            "assets/.../<name>.asset.json file",
                                            assetName));
            }
            // Has to come before slot.Set, which casts the stored box to the slot's asset type and
            // asserts that the types agree. Testing here turns a mistake in the content into a
            // reported error.
            if (stored->Type() != slot.Type()) {
                return Fail(at,
                            fmt::format("asset '{}' is a {}, expected a {}", assetName,
                                        ShortTypeName(stored->Type()), ShortTypeName(slot.Type())));
            }
            slot.Set(stored);
        });
    }

    // --- compound kinds ---
    void VisitEnum(std::string_view name, EnumSlot& slot) override {
        Read(name, [&](const Json& j, const std::string& at) {
            std::int64_t value = 0;
            // An entry can be written by name or by its integer value. A string that matches no
            // entry falls through to the error at the end, where it is quoted in the message.
            if (j.is_string() && slot.FindValue(j.get<std::string>(), value))
                return slot.Set(value);
            if (j.is_number_integer() && slot.HasValue(j.get<std::int64_t>()))
                return slot.Set(j.get<std::int64_t>());
            const std::string found = j.is_string() ? "\"" + j.get<std::string>() + "\""
                                                    : std::string(DescribeJsonKind(j));
            if (j.is_number_integer()) {
                return Fail(
                    at, fmt::format("expected one of {}, found {}", slot.ListNames(), j.dump()));
            }
            Fail(at, fmt::format("expected one of {}, found {}", slot.ListNames(), found));
        });
    }
    void VisitArray(std::string_view name, ArraySlot& slot) override {
        Read(name, [&](const Json& j, const std::string& at) {
            if (!j.is_array()) return Expected(at, "an array", j);
            // The elements must exist before they are visited, because the slot indexes straight
            // into the vector. Elements that were already there keep their contents, so in an
            // array of records a member missing from the JSON keeps the value it had at that
            // index.
            slot.Resize(j.size());
            // Makes the array the innermost container, so the index names "0", "1" that
            // VisitElement passes are resolved by the array branch of Read.
            frames.push_back({&j, at, {}, {}});
            for (std::size_t i = 0; i < j.size(); ++i)
                slot.VisitElement(*this, i);
            frames.pop_back();
        });
    }
    void VisitRecord(std::string_view name, RecordSlot& slot) override {
        Read(name, [&](const Json& j, const std::string& at) {
            // ReadObject also rejects a value that is not an object, and it reports unknown
            // members under the record's own type name.
            ReadObject(
                j, at, [&](FieldVisitor& v) { slot.VisitFields(v); }, slot.TypeName());
        });
    }

private:
    struct Frame {
        const Json* node; // an object (members by name) or an array (by index)
        std::string pointer;
        std::set<std::string, std::less<>> seen; // members a field took
        std::vector<std::string> order;          // field names in declaration order, for messages
    };

    /// Finds the member or element `name` of the innermost container and hands it to `read`.
    void Refuse(std::string_view name, std::string_view expected) override {
        ENGINE_ASSERT(!frames.empty(), "internal: field '{}' refused outside an object", name);
        const Frame& frame = frames.back();
        const std::string at = AppendPointer(frame.pointer, name);
        // Looks the member up again to tell a value written in this file from one that was already
        // in the field. Both cases are reported at the same pointer but with different wording.
        const auto it = frame.node->is_object() ? frame.node->find(name) : frame.node->end();
        if (it != frame.node->end()) {
            const std::string found =
                it->is_primitive() ? it->dump() : std::string(DescribeJsonKind(*it));
            return Fail(at, fmt::format("expected {}, found {}", expected, found));
        }
        // Not written here: the value came from a default or the template placed.
        Fail(at, fmt::format("expected {} (not set here: the default or the template's value "
                             "does not do)",
                             expected));
    }

    template <typename ReadValue> void Read(std::string_view name, ReadValue read) {
        ENGINE_ASSERT(!frames.empty(), "internal: field '{}' read outside an object", name);
        Frame& frame = frames.back();
        if (frame.node->is_array()) {
            // The name is the decimal index made by VisitElement: "2" selects the third element.
            // There is no bounds check here, so the index must be below the array's size, which
            // the loop in VisitArray ensures.
            std::size_t index = 0;
            std::from_chars(name.data(), name.data() + name.size(), index);
            const std::string at = AppendPointer(frame.pointer, name);
            read((*frame.node)[index], at);
            return;
        }
        // Recorded before the lookup, so fields absent from the JSON still appear in the list of
        // known names. `seen` gets only the names that are present.
        frame.order.emplace_back(name);
        const auto it = frame.node->find(name);
        if (it == frame.node->end()) return; // missing: keeps its value
        frame.seen.emplace(name);
        // A separate string rather than a reference into the frame: `read` may push frames, which
        // can reallocate the vector and invalidate `frame`. For the same reason `frame` must not
        // be used after the call.
        const std::string at = AppendPointer(frame.pointer, name);
        read(*it, at);
    }

    bool ReadInteger(const Json& j, const std::string& at, int& value) {
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            // Compares in 64 bits before narrowing. 2147483648 is one above the largest 32-bit
            // int, so it is reported and `value` stays unchanged.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                value = static_cast<int>(v);
                return true;
            }
            Fail(at, fmt::format("expected an integer that fits 32 bits, found {}", j.dump()));
            return false;
        }
        if (j.is_number_unsigned()) {
            Fail(at, fmt::format("expected an integer that fits 32 bits, found {}", j.dump()));
            return false;
        }
        // Reached by 3.0 as well: the parser stores it as a floating-point number, and the message
        // says "a number with a fraction".
        Expected(at, "an integer", j);
        return false;
    }

    bool ReadVector(std::string_view name, float* components, int count, const char* shape) {
        bool done = false;
        Read(name, [&](const Json& j, const std::string& at) {
            // Checks the length and every element before writing, so a bad vector changes no
            // component. [1, 2] for a Vec3 gives "expected 3 numbers [x, y, z], found an array".
            if (!j.is_array() || j.size() != static_cast<std::size_t>(count) ||
                !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
                return Expected(at, fmt::format("{} numbers {}", count, shape), j);
            }
            for (int i = 0; i < count; ++i)
                components[i] = j[static_cast<std::size_t>(i)].get<float>();
            done = true;
        });
        // False both for a malformed member, which has been reported, and for a missing one, which
        // is not an error.
        return done;
    }

    bool CheckReference(const Json& j, const std::string& at, const std::string& what) {
        // Callers handle null, which empties the reference, before calling this. After a true
        // result they may read `j` as a string and use context.references.
        if (!j.is_string()) {
            Expected(at, fmt::format("the local id of {} in this file (a string) or null", what),
                     j);
            return false;
        }
        if (!context.references) {
            Fail(at, "references to objects cannot be read here");
            return false;
        }
        return true;
    }

    void Expected(const std::string& at, std::string_view expected, const Json& found) {
        Fail(at, fmt::format("expected {}, found {}", expected, DescribeJsonKind(found)));
    }
    void Fail(const std::string& at, std::string message) {
        // Only records the error. Reading goes on with the next field, so one pass can report
        // several mistakes, and callers return right after this call to avoid storing the bad
        // value.
        context.errors->push_back({context.file, at, std::move(message)});
    }

    // Held by reference, so the context must outlive the reader.
    const FieldReadContext& context;
    std::vector<Frame> frames;
};

} // namespace

void ReadFields(const Json& object, std::string_view pointer, const FieldReadContext& context,
                const std::function<void(FieldVisitor&)>& visit, std::string_view owner) {
    // There is no return value, so a caller learns of failure only from entries added to this
    // list. `visit` is not called at all when `object` is not a JSON object.
    ENGINE_ASSERT(context.errors != nullptr, "ReadFields needs a list for its errors");
    JsonFieldReader reader(context);
    reader.ReadObject(object, std::string(pointer), visit, owner);
}

} // namespace engine
