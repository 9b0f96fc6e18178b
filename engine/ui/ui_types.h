#pragma once
// Makes the UI types nameable in content files: the widget behaviours by class name and the
// asset type "Sprite" (a PNG picture in the content folder; its size is read at load).
//
//     RegisterUiTypes(content.Types().behaviours, content.Types().assets);  // before Open

#include "engine/math/math.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class AssetTypeRegistry;
class BehaviourRegistry;

void RegisterUiTypes(BehaviourRegistry& behaviours, AssetTypeRegistry& assets);

/// Width and height in pixels of a PNG file, or nothing (and `error` says why).
[[nodiscard]] std::optional<Vec2> ReadPngSize(const std::filesystem::path& file,
                                              std::string& error);

} // namespace engine
