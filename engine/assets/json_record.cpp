// Writing fields as JSON, and reading records from text.
#include "engine/assets/json_record.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

/// Shortest decimal text that reads back as the same float ("0.1", not "0.10000000149011612").
Json FloatJson(float value) {
    if (!std::isfinite(value)) return nullptr; // JSON has no infinities; null reads back as "keep"
    // fmt picks the fewest digits that identify the float, and parsing them stores the double
    // nearest that text. Storing the float directly would widen it and print the long form.
    return Json::parse(fmt::format("{}", value));
}

// Each visit turns its field into a JSON value and hands it to Put, which stores it in the
// container on top of the stack. Arrays and records push their new container, let the slot visit
// its contents through this same writer, then pop.
class JsonFieldWriter final : public FieldVisitor {
public:
    explicit JsonFieldWriter(Json& root) { stack.push_back(&root); }

    void Visit(std::string_view name, bool& value) override { Put(name, value); }
    void Visit(std::string_view name, int& value) override { Put(name, value); }
    void Visit(std::string_view name, float& value) override { Put(name, FloatJson(value)); }
    void Visit(std::string_view name, double& value) override {
        Put(name, std::isfinite(value) ? Json(value) : Json(nullptr));
    }
    void Visit(std::string_view name, std::string& value) override { Put(name, value); }
    void Visit(std::string_view name, Vec2& v) override {
        Put(name, Json::array({FloatJson(v.x), FloatJson(v.y)}));
    }
    void Visit(std::string_view name, Vec3& v) override {
        Put(name, Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}));
    }
    void Visit(std::string_view name, Vec4& v) override {
        Put(name, Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)}));
    }
    void Visit(std::string_view name, Quat& q) override {
        // Rotations are written as three Euler angles in degrees, not as the four quaternion
        // components.
        const Vec3 d = ToEulerDegrees(q);
        Put(name, Json::array({FloatJson(d.x), FloatJson(d.y), FloatJson(d.z)}));
    }
    void Visit(std::string_view name, Colour& c) override {
        Put(name, Json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)}));
    }
    void Visit(std::string_view name, TemplateRef& value) override {
        Put(name, value.IsEmpty() ? Json(nullptr) : Json(value.name));
    }
    // References between live objects have no meaning outside their scene; records hold none.
    void Visit(std::string_view name, Ref<SceneObject>&) override { Put(name, nullptr); }
    void VisitBehaviourRef(std::string_view name, BehaviourRefSlot&) override {
        Put(name, nullptr);
    }
    void VisitAssetRef(std::string_view name, AssetRefSlot& slot) override {
        Put(name, slot.Name().empty() ? Json(nullptr) : Json(slot.Name()));
    }
    void VisitEnum(std::string_view name, EnumSlot& slot) override { Put(name, slot.Get()); }
    void VisitArray(std::string_view name, ArraySlot& slot) override {
        Json& array = Put(name, Json::array());
        // This pointer into the tree stays valid because a container gains members only while it
        // is on top of the stack; growing a parent now could move its children in memory.
        stack.push_back(&array);
        for (std::size_t i = 0; i < slot.Size(); ++i)
            slot.VisitElement(*this, i);
        stack.pop_back();
    }
    void VisitRecord(std::string_view name, RecordSlot& slot) override {
        Json& object = Put(name, Json::object());
        stack.push_back(&object);
        slot.VisitFields(*this);
        stack.pop_back();
    }

private:
    Json& Put(std::string_view name, Json value) {
        Json& container = *stack.back();
        // Elements have no member name, so `name` is ignored and order alone places them: visiting
        // 3 then 5 under "sizes" gives "sizes":[3,5].
        if (container.is_array()) {
            container.push_back(std::move(value));
            return container.back();
        }
        // A name visited twice keeps its first position but takes the later value.
        Json& slot = container[std::string(name)];
        slot = std::move(value);
        return slot;
    }
    std::vector<Json*> stack; // the object or array being filled, innermost last
};

} // namespace

Json WriteFieldsJson(const std::function<void(FieldVisitor&)>& visit) {
    // Starting from an object makes a record without fields come out as {} rather than null.
    Json root = Json::object();
    JsonFieldWriter writer(root);
    visit(writer);
    return root;
}

ContentErrors ReadRecordText(std::string_view text, std::string_view label,
                             const std::function<void(FieldVisitor&)>& visit,
                             std::string_view owner) {
    ContentErrors errors;
    const std::optional<Json> parsed = ParseJsonText(text, label, errors, MaxRecordTextBytes);
    // Nothing has been visited yet, so the caller's fields are untouched when the text is refused.
    if (!parsed) return errors;
    // The references and assets left null here mean object, behaviour and asset references are
    // refused, and template names go unchecked.
    FieldReadContext context;
    context.file = std::string(label);
    context.errors = &errors;
    context.refuseUnknownMembers = false;
    ReadFields(*parsed, "", context, visit, owner);
    return errors;
}

} // namespace engine
