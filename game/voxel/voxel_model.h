// Cube models as data: a "VoxelModel" asset lists a figure's cells with their colours, layer by
// layer, and VoxelModelAuthoring expands it into child cubes (box collider, dynamic body) when
// its template is converted, so a cube model template stays a few lines long.
#pragma once

#include "engine/assets/colour.h"
#include "engine/assets/content_error.h"
#include "engine/assets/field_visitor.h"
#include "engine/entities/conversion/authoring_behaviour.h"
#include "engine/math/math.h"

#include <filesystem>
#include <string>
#include <vector>

namespace game {

/// One colour of a model's palette, named by a single character.
struct VoxelPaletteColour {
    std::string key; ///< one character, not '.' or ' ' (those mark empty cells)
    engine::Colour colour;

    void Fields(engine::FieldVisitor& visitor) {
        visitor.Field("key", key);
        visitor.Field("colour", colour);
    }
};

/// One cube of an expanded model.
struct VoxelCell {
    engine::Vec3 center{0.0f}; ///< relative to the model's origin (the feet), units
    engine::Colour colour;
};

/// A cube model. `layers` go from the bottom up, one cube high each. A layer reads like a map
/// seen from above: its first row is the front (+z, where the figure faces), each row's
/// characters go along +x, '.' or ' ' is an empty cell and any other character a palette key.
/// The figure stands on its origin: centred on x and z, its lowest layer's bottom at y = 0.
struct VoxelModel {
    /// Layers, rows per layer and cells per row, at most: a figure fits a 64-cube box.
    static constexpr std::size_t MaxExtent = 64;
    /// Filled cells, at most: each becomes an object, then a body of the debris world, and a few
    /// figures at once must stay within a phone's frame.
    static constexpr std::size_t MaxCubes = 4096;

    float cubeSize = 0.12f; ///< edge of one cube, units
    float cubeMass = 0.1f;  ///< kg per cube
    std::vector<VoxelPaletteColour> palette;
    std::vector<std::vector<std::string>> layers; ///< [layer][row], bottom layer first

    void Fields(engine::FieldVisitor& visitor) {
        visitor.Field("cubeSize", cubeSize);
        visitor.Field("cubeMass", cubeMass);
        visitor.Field("palette", palette);
        visitor.Field("layers", layers);
    }

    /// The cubes, layer by layer, row by row, along each row. Characters without a palette
    /// entry are left out (the content check reports them).
    [[nodiscard]] std::vector<VoxelCell> Cells() const;
    /// Height of the figure, units.
    [[nodiscard]] float Height() const noexcept {
        return static_cast<float>(layers.size()) * cubeSize;
    }
};

/// The asset check run when a VoxelModel is loaded: positive sizes, one-character unique keys,
/// every cell a key of the palette, no more than MaxExtent along any axis and MaxCubes in all.
void CheckVoxelModel(VoxelModel& model, const std::filesystem::path& contentDir,
                     engine::ContentError& where, engine::ContentErrors& errors);

/// On a cube model's root: expands `model` into child objects "Cube 0", "Cube 1", ... (each
/// with a unit BoxCollider scaled to cubeSize and a dynamic RigidBody of cubeMass) before the
/// model converts, or when it is created in a scene, and colours their entities.
class VoxelModelAuthoring final : public engine::AuthoringBehaviour {
public:
    engine::AssetRef<VoxelModel> model;

    void Fields(engine::FieldVisitor& visitor) override { visitor.Field("model", model); }

    /// Makes the child cubes once; nothing without a model.
    void Expand();
    /// Number of cubes made by Expand.
    [[nodiscard]] std::size_t CubeCount() const noexcept { return cubes.size(); }

    void WhenCreated() override { Expand(); }
    void PrepareConversion(engine::ConversionContext& /*context*/) override { Expand(); }
    /// Gives each cube's body entity its BodyColour.
    void Convert(engine::ConversionContext& context) override;

private:
    struct Cube {
        engine::Ref<engine::SceneObject> object;
        engine::Colour colour;
    };
    std::vector<Cube> cubes; // empty until expanded
    bool expanded = false;
};

} // namespace game
