#pragma once
// Shared pieces of the animation tests: reading controller assets from the fixture files the way
// content does, the box-part rig, and a behaviour that counts the operations events call.

#include "engine/anim/animation_controller.h"
#include "engine/assets/json_field_reader.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "tests/support/quiet_engine_config.h"

#include <fstream>
#include <map>
#include <sstream>

namespace engine::testing {

using tapstrike::testing_support::QuietEngineConfig;

/// Reads an asset's "fields" into a controller asset and checks it; errors land in `errors`.
inline void ReadControllerText(std::string_view text, std::string_view file,
                               StoredAsset<AnimationControllerAsset>& into, ContentErrors& errors) {
    const std::optional<Json> json = ParseJsonText(text, file, errors);
    if (!json) return;
    FieldReadContext context;
    context.file = std::string(file);
    context.errors = &errors;
    const Json fields = json->contains("fields") ? (*json)["fields"] : Json::object();
    const std::size_t before = errors.size();
    ReadFields(
        fields, "/fields", context, [&](FieldVisitor& v) { into.value.Fields(v); },
        "AnimationController");
    if (errors.size() == before) into.value.Validate({std::string(file), "/fields", ""}, errors);
}

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(TAPSTRIKE_TEST_DATA_DIR) + "/anim/assets/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Counts the operations that events call on its object.
class OperationCounter : public Behaviour, public OperationProvider {
public:
    explicit OperationCounter(std::vector<std::string> names) : names(std::move(names)) {}
    std::map<std::string, int> calls;
    std::function<void(const std::string&)> onCall;
    void Operations(OperationList& list) override {
        for (const std::string& name : names) {
            list.Add(name, [this, name] {
                ++calls[name];
                if (onCall) onCall(name);
            });
        }
    }

private:
    std::vector<std::string> names;
};

} // namespace engine::testing
