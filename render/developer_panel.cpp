// The developer panel's window, scene tree and field inspector.
#include "render/developer_panel.h"

#include "engine/assets/field_visitor.h"
#include "engine/core/engine.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"

#include <imgui.h>

#include <array>
#include <cstring>
#include <string>

namespace render {
namespace {

/// Edits fields in place with ImGui widgets; every widget's id is its field path.
class InspectorVisitor final : public engine::FieldVisitor {
public:
    // ImGui edits the caller's bool through the pointer, so a tick changes the live field at once
    // and nothing has to be copied back.
    void Visit(std::string_view name, bool& value) override {
        ImGui::Checkbox(Label(name), &value);
    }
    void Visit(std::string_view name, int& value) override { ImGui::DragInt(Label(name), &value); }
    void Visit(std::string_view name, float& value) override {
        // The 0.01 is the change per pixel dragged: 50 pixels move the value by 0.5. No limits are
        // passed, so the drag itself doesn't clamp.
        ImGui::DragFloat(Label(name), &value, 0.01f);
    }
    void Visit(std::string_view name, double& value) override {
        ImGui::DragScalar(Label(name), ImGuiDataType_Double, &value, 0.01f);
    }
    // InputText needs a writable character array, so the text is edited in a copy. The array
    // starts zeroed and strncpy fills at most 255 of its 256 bytes, which leaves a terminator in
    // place.
    void Visit(std::string_view name, std::string& value) override {
        std::array<char, 256> buffer{};
        std::strncpy(buffer.data(), value.c_str(), buffer.size() - 1);
        // The field is written only when the widget reports an edit; merely showing a string never
        // changes it.
        if (ImGui::InputText(Label(name), buffer.data(), buffer.size())) value = buffer.data();
    }
    void Visit(std::string_view name, engine::Vec2& value) override {
        // ImGui takes a pointer to the first float and reaches the others from it, so the vector's
        // components must lie next to each other in order. The Vec3, Vec4 and Colour widgets rely
        // on the same layout.
        ImGui::DragFloat2(Label(name), &value.x, 0.01f);
    }
    void Visit(std::string_view name, engine::Vec3& value) override {
        ImGui::DragFloat3(Label(name), &value.x, 0.01f);
    }
    void Visit(std::string_view name, engine::Vec4& value) override {
        ImGui::DragFloat4(Label(name), &value.x, 0.01f);
    }
    // A quaternion is shown as three angles in degrees, converted afresh each frame.
    void Visit(std::string_view name, engine::Quat& value) override {
        engine::Vec3 degrees = engine::ToEulerDegrees(value);
        // Converting back only on an edit keeps an untouched rotation exactly as it was, with no
        // rounding from a round trip through angles.
        if (ImGui::DragFloat3(Label(name), &degrees.x, 0.5f)) value = engine::EulerDegrees(degrees);
    }
    void Visit(std::string_view name, engine::Colour& value) override {
        ImGui::ColorEdit4(Label(name), &value.r);
    }
    void Visit(std::string_view name, engine::TemplateRef& value) override {
        // Read-only: the reference is shown by name and can't be changed here.
        ImGui::LabelText(Label(name), "template %s",
                         value.IsEmpty() ? "(none)" : value.name.c_str());
    }
    void Visit(std::string_view name, engine::Ref<engine::SceneObject>& value) override {
        const engine::SceneObject* target = value.Get();
        // A null target has two readings: "(gone)" when the reference reports that its object is
        // gone, "(none)" otherwise.
        ImGui::LabelText(Label(name), "%s",
                         target ? target->Name().c_str() : (value.IsGone() ? "(gone)" : "(none)"));
    }
    void VisitEnum(std::string_view name, engine::EnumSlot& slot) override {
        // The name is copied into a string because ImGui needs terminated text, which a string
        // view doesn't promise.
        const std::string current(slot.CurrentName());
        // EndCombo may be called only when BeginCombo returned true, that is, while the list is
        // open.
        if (ImGui::BeginCombo(Label(name), current.c_str())) {
            for (std::size_t i = 0; i < slot.Count(); ++i) {
                const engine::EnumEntry entry = slot.Entry(i);
                const std::string entryName(entry.name);
                // Entries are matched and stored by value, not by position in the list, so enum
                // values may have gaps.
                if (ImGui::Selectable(entryName.c_str(), entry.value == slot.Get()))
                    slot.Set(entry.value);
            }
            ImGui::EndCombo();
        }
    }
    void VisitArray(std::string_view name, engine::ArraySlot& slot) override {
        // The label serves as the id and the visible text is formatted separately, so a size going
        // from [3] to [4] doesn't close an open node.
        if (ImGui::TreeNode(Label(name), "%.*s [%zu]", static_cast<int>(name.size()), name.data(),
                            slot.Size())) {
            for (std::size_t i = 0; i < slot.Size(); ++i) {
                // The index goes on the id stack so that equal labels in different elements remain
                // separate widgets.
                ImGui::PushID(static_cast<int>(i));
                slot.VisitElement(*this, i);
                ImGui::PopID();
            }
            ImGui::TreePop();
        }
    }
    void VisitRecord(std::string_view name, engine::RecordSlot& slot) override {
        if (ImGui::TreeNode(Label(name), "%.*s (%s)", static_cast<int>(name.size()), name.data(),
                            slot.TypeName().c_str())) {
            // The record's fields come back to this same visitor, so nesting works to any depth.
            // The open node's id is still on the stack, which keeps equal field names in two
            // records apart.
            slot.VisitFields(*this);
            ImGui::TreePop();
        }
    }
    void VisitBehaviourRef(std::string_view name, engine::BehaviourRefSlot& slot) override {
        const engine::Behaviour* target = slot.Get();
        ImGui::LabelText(Label(name), "%s on %s", slot.TypeName().c_str(),
                         target ? target->Object().Name().c_str() : "(none)");
    }
    void VisitAssetRef(std::string_view name, engine::AssetRefSlot& slot) override {
        ImGui::LabelText(Label(name), "%s %s", engine::ShortTypeName(slot.Type()).c_str(),
                         slot.Name().empty() ? "(none)" : slot.Name().c_str());
    }

private:
    // Makes a terminated copy of the name in one shared string. The pointer holds only until the
    // next call, so pass it straight to a widget and don't keep it.
    const char* Label(std::string_view name) {
        label.assign(name);
        return label.c_str();
    }
    std::string label;
};

} // namespace

// Builds the whole window anew each frame: figures, time scale, scene tree, then the inspector.
// The tree sets `selected` and the inspector reads it afterwards, so a click shows its object in
// the same frame. Clearing `drawn` first makes Covers answer false for a frame in which the panel
// was closed.
void DeveloperPanel::Draw(engine::Engine& engine, const FrameFigures& figures) {
    drawn = false;
    if (!open) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    // Used only when ImGui has no earlier size for the window, so the user's own layout wins. A
    // 1000 by 800 display gives 700 by 440.
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.7f, io.DisplaySize.y * 0.55f),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.88f);
    // The window's close button clears `open` through this pointer; the rest of this frame is
    // still drawn and the next call returns early.
    const bool expanded = ImGui::Begin("Developer", &open);
    // Read before the collapsed case returns, so Covers also knows the place of a window reduced
    // to its title bar.
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize(); // also when collapsed
    drawn = true;
    drawnMin[0] = at.x;
    drawnMin[1] = at.y;
    drawnMax[0] = at.x + size.x;
    drawnMax[1] = at.y + size.y;
    // End must follow Begin even when the window is collapsed.
    if (!expanded) {
        ImGui::End();
        return;
    }
    const engine::Time& time = engine.GetTime();
    ImGui::Text("frame %llu   game %.2f s   real %.2f s",
                static_cast<unsigned long long>(time.FrameCount()), time.GameTime(),
                time.RealTime());
    // A frame time of 20 ms reads as 50 fps; a time of zero shows 0 instead of dividing by it.
    ImGui::Text("%.2f ms a frame (%.0f fps), drawing %.2f ms", figures.frameMilliseconds,
                figures.frameMilliseconds > 0.0 ? 1000.0 / figures.frameMilliseconds : 0.0,
                figures.renderMilliseconds);
    ImGui::Text("%d draw calls   %d meshes   %d cubes   %d particles", figures.drawCalls,
                figures.meshes, figures.cubes, figures.particles);
    float scale = time.TimeScale();
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 2.0f)) engine.GetTime().SetTimeScale(scale);
    ImGui::Separator();
    // The tree takes 45% of the height still free and scrolls by itself, leaving the rest to the
    // inspector.
    if (ImGui::BeginChild("tree", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.45f), true)) {
        for (const auto& scene : engine.Scenes()) {
            if (!scene->IsLoaded()) continue;
            const std::string title =
                scene->Name() + (&*scene == &engine.ActiveScene() ? "  (active)" : "");
            // The scene's address is the id, so scenes with equal names stay separate and a node
            // stays open when "(active)" joins or leaves its title.
            if (ImGui::TreeNodeEx(scene.get(), ImGuiTreeNodeFlags_DefaultOpen, "%s",
                                  title.c_str())) {
                for (const auto& root : scene->Roots())
                    DrawTree(*root);
                ImGui::TreePop();
            }
        }
    }
    // Unlike TreePop, EndChild is required whatever BeginChild returned.
    ImGui::EndChild();
    if (engine::SceneObject* object = selected.Get()) {
        DrawInspector(*object);
    } else {
        ImGui::TextDisabled("select an object to inspect its fields");
    }
    ImGui::End();
}

// Draws one object and, when its node is open, its children by recursion. Closed branches cost
// nothing below their top line.
void DeveloperPanel::DrawTree(const engine::SceneObject& object) {
    // Opening on the arrow leaves a click on the name free to select without unfolding the node.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (object.ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    if (!object.ActiveInHierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool expanded = ImGui::TreeNodeEx(&object, flags, "%s", object.Name().c_str());
    // Popped before the children are drawn, so each object's own state decides its colour.
    if (!object.ActiveInHierarchy()) ImGui::PopStyleColor();
    // This asks about the last item submitted, so it must stay ahead of the recursion, which
    // submits further nodes.
    if (ImGui::IsItemClicked())
        selected =
            const_cast<engine::SceneObject*>(&object); // the tree only reads; selection edits
    // A leaf also reports itself as open; it draws no children but still needs its TreePop.
    if (expanded) {
        for (std::size_t i = 0; i < object.ChildCount(); ++i)
            DrawTree(object.Child(i));
        ImGui::TreePop();
    }
}

// Transform values are edited in local copies and passed to the setters only on a change, so an
// idle inspector leaves the object alone. Behaviour fields differ: the visitor writes straight
// into them.
void DeveloperPanel::DrawInspector(engine::SceneObject& object) {
    ImGui::Text("%s", object.Path().c_str());
    bool active = object.ActiveSelf();
    if (ImGui::Checkbox("active", &active)) object.SetActive(active);
    engine::Vec3 position = object.LocalPosition();
    if (ImGui::DragFloat3("position", &position.x, 0.01f)) object.SetLocalPosition(position);
    engine::Vec3 angles = object.LocalEulerAngles();
    if (ImGui::DragFloat3("rotation", &angles.x, 0.5f)) object.SetLocalEulerAngles(angles);
    engine::Vec3 scale = object.LocalScale();
    if (ImGui::DragFloat3("scale", &scale.x, 0.01f)) object.SetLocalScale(scale);
    InspectorVisitor visitor;
    int index = 0;
    for (const auto& behaviour : object.Behaviours()) {
        // Two behaviours of one type would share the header's label, and each has an "enabled"
        // box; the index keeps their ids apart.
        ImGui::PushID(index++);
        const std::string type(behaviour->TypeName());
        if (ImGui::CollapsingHeader(type.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = behaviour->IsEnabled();
            if (ImGui::Checkbox("enabled", &enabled)) behaviour->SetEnabled(enabled);
            // Runs only under an open header. A collapsing header pushes no id, hence no TreePop
            // here.
            behaviour->Fields(visitor);
        }
        ImGui::PopID();
    }
}

} // namespace render
