// Cube models from cells: expansion into child cubes and the asset check.
#include "game/voxel/voxel_model.h"

#include "engine/core/engine.h"
#include "engine/entities/conversion/conversion_context.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/voxel/cube_body_components.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace game {
namespace {

// Turns a model's text layers into cube objects and later colours the entities made from them.
// CheckVoxelModel reports faulty content, while Cells tolerates it by leaving out what it cannot
// match. Expand builds one child object per cell and remembers it with its colour; Convert walks
// that list, so it colours nothing unless Expand has run first. Cells and the checks share this
// test for gaps, which keeps them agreed on what counts as a cube.
bool IsEmptyCell(char c) noexcept {
    return c == '.' || c == ' ';
}

} // namespace

// Works in two passes, because a cube's centre depends on the widest row and the deepest layer of
// the whole model.
std::vector<VoxelCell> VoxelModel::Cells() const {
    std::map<char, engine::Colour> colours;
    for (const VoxelPaletteColour& entry : palette) {
        // The size test makes key[0] valid, and emplace keeps the first colour when a key occurs
        // twice.
        if (entry.key.size() == 1) colours.emplace(entry.key[0], entry.colour);
    }
    std::size_t width = 0;
    std::size_t depth = 0;
    for (const auto& layer : layers) {
        // One width and depth serve all layers, so a small layer is not centred by itself: cells
        // with the same row and character index stay stacked above each other.
        depth = std::max(depth, layer.size());
        for (const std::string& row : layer)
            width = std::max(width, row.size());
    }
    // Index of the middle cell, which may fall between two: width 3 gives 1 and offsets -1, 0, 1;
    // width 4 gives 1.5 and offsets -1.5 to 1.5. Converting to float before subtracting keeps a
    // width of 0 from wrapping around.
    const float halfWidth = (static_cast<float>(width) - 1.0f) * 0.5f;
    const float halfDepth = (static_cast<float>(depth) - 1.0f) * 0.5f;

    std::vector<VoxelCell> cells;
    for (std::size_t y = 0; y < layers.size(); ++y) {
        for (std::size_t row = 0; row < layers[y].size(); ++row) {
            const std::string& line = layers[y][row];
            for (std::size_t x = 0; x < line.size(); ++x) {
                if (IsEmptyCell(line[x])) continue;
                const auto colour = colours.find(line[x]);
                if (colour == colours.end()) continue;
                // The half cube added to y puts the lowest layer's bottom at 0, so with cubeSize
                // 0.12 its centres are at 0.06. Rows count down in z: with three rows, row 0 is at
                // 0.12 and row 2 at -0.12.
                const engine::Vec3 center{(static_cast<float>(x) - halfWidth) * cubeSize,
                                          (static_cast<float>(y) + 0.5f) * cubeSize,
                                          (halfDepth - static_cast<float>(row)) * cubeSize};
                cells.push_back({center, colour->second});
            }
        }
    }
    return cells;
}

namespace {

/// A model beyond the limits would make millions of objects (a 200-cube box took 22 GB).
template <typename Report>
void CheckVoxelModelSize(const VoxelModel& model, const std::string& layersPointer,
                         const Report& report) {
    constexpr std::size_t extent = VoxelModel::MaxExtent;
    if (model.layers.size() > extent) {
        report(layersPointer,
               fmt::format("expected at most {} layers, found {}", extent, model.layers.size()));
    }
    // Counts every non-empty character, even one without a palette entry. The total needs its own
    // limit, since a full box of 64 cells a side has 262144, while 16 a side gives exactly the
    // 4096 allowed.
    std::size_t filled = 0;
    for (std::size_t y = 0; y < model.layers.size(); ++y) {
        const std::string layerPointer = engine::AppendPointer(layersPointer, std::to_string(y));
        if (model.layers[y].size() > extent) {
            report(layerPointer, fmt::format("expected at most {} rows, found {}", extent,
                                             model.layers[y].size()));
        }
        for (std::size_t row = 0; row < model.layers[y].size(); ++row) {
            const std::string& line = model.layers[y][row];
            if (line.size() > extent) {
                report(engine::AppendPointer(layerPointer, std::to_string(row)),
                       fmt::format("expected at most {} cells, found {}", extent, line.size()));
            }
            filled += static_cast<std::size_t>(
                std::count_if(line.begin(), line.end(), [](char c) { return !IsEmptyCell(c); }));
        }
    }
    if (filled > VoxelModel::MaxCubes) {
        report(layersPointer,
               fmt::format("expected at most {} cubes, found {}", VoxelModel::MaxCubes, filled));
    }
}

} // namespace

// Gathers all the problems in one run instead of stopping at the first, and leaves the model
// unchanged.
void CheckVoxelModel(VoxelModel& model, const std::filesystem::path& /*contentDir*/,
                     engine::ContentError& where, engine::ContentErrors& errors) {
    // Members below the asset's fields, one path segment each.
    const auto at = [&](std::initializer_list<std::string_view> members) {
        std::string pointer = where.pointer;
        for (const std::string_view member : members)
            pointer = engine::AppendPointer(pointer, member);
        return pointer;
    };
    const auto report = [&](std::string pointer, std::string message) {
        // Starts from a copy of `where`, so its other members carry over and `where` itself stays
        // as it was for the next report.
        engine::ContentError error = where;
        error.pointer = std::move(pointer);
        error.message = std::move(message);
        errors.push_back(std::move(error));
    };
    // Negating the comparison also catches NaN, which `cubeSize <= 0` would let through; isfinite
    // then rejects infinity.
    if (!(model.cubeSize > 0.0f) || !std::isfinite(model.cubeSize)) {
        report(at({"cubeSize"}),
               fmt::format("expected a positive cube size in units, found {}", model.cubeSize));
    }
    if (!(model.cubeMass > 0.0f) || !std::isfinite(model.cubeMass)) {
        report(at({"cubeMass"}),
               fmt::format("expected a positive mass in kg, found {}", model.cubeMass));
    }
    // Holds accepted keys only. Cells that use a rejected key are therefore reported as unknown
    // further down as well.
    std::string keys;
    for (std::size_t i = 0; i < model.palette.size(); ++i) {
        const std::string& key = model.palette[i].key;
        const std::string index = std::to_string(i);
        const std::string keyPointer = at({"palette", index, "key"});
        // The size is tested first, so an empty key never reaches key[0].
        if (key.size() != 1 || IsEmptyCell(key[0])) {
            report(keyPointer,
                   fmt::format("expected one character other than '.' and ' ', found \"{}\"", key));
        } else if (keys.find(key[0]) != std::string::npos) {
            report(keyPointer, fmt::format("the key '{}' is used twice in the palette", key));
        } else {
            keys += key[0];
        }
    }
    CheckVoxelModelSize(model, at({"layers"}), report);
    for (std::size_t y = 0; y < model.layers.size(); ++y) {
        for (std::size_t row = 0; row < model.layers[y].size(); ++row) {
            const std::string& line = model.layers[y][row];
            for (std::size_t x = 0; x < line.size(); ++x) {
                if (IsEmptyCell(line[x]) || keys.find(line[x]) != std::string::npos) continue;
                report(at({"layers", std::to_string(y), std::to_string(row)}),
                       fmt::format(
                           "unknown colour key '{}' at character {}; expected '.', ' ' or a key "
                           "of the palette ({})",
                           line[x], x, keys));
                break; // one error per row is enough to find it
            }
        }
    }
}

void VoxelModelAuthoring::Expand() {
    // WhenCreated and PrepareConversion both call this, and the flag stops a second set of cubes.
    // It stays false while there is no model, so a later call can still expand.
    if (expanded || !model) return;
    expanded = true;
    const VoxelModel& data = *model;
    engine::Engine& engine = GetEngine();
    const std::vector<VoxelCell> cells = data.Cells();
    cubes.reserve(cells.size());
    // In a scene the cubes' hooks (their scene physics) wait until their sizes and masses are set.
    const engine::Engine::HookBatch batch(engine);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        engine::SceneObject& cube = engine.CreateObject(fmt::format("Cube {}", i), &Object());
        // The cube is a child of this object, so the model-relative centre serves directly as its
        // local position.
        cube.SetLocalPosition(cells[i].center);
        cube.SetLocalScale(engine::Vec3(data.cubeSize));
        cube.AddBehaviour<engine::BoxCollider>();
        cube.AddBehaviour<engine::RigidBody>().mass = data.cubeMass;
        cubes.push_back({engine::Ref<engine::SceneObject>(cube), cells[i].colour});
    }
}

void VoxelModelAuthoring::Convert(engine::ConversionContext& context) {
    for (const Cube& cube : cubes) {
        const engine::SceneObject* object = cube.object.Get();
        // A cube object may have gone since Expand, and one may have no primary entity; either is
        // skipped and the rest are still coloured.
        if (object == nullptr) continue;
        const engine::Entity entity = context.FindPrimaryEntity(*object);
        if (!entity.IsNull()) context.GetWorld().Set<BodyColour>(entity, {cube.colour});
    }
}

} // namespace game
