#pragma once
// Draws a mesh at its object with an ordered list of materials (one per sub-mesh; a mesh with
// one part uses the first). The list is read and replaced as a whole, so code that changes one
// entry takes the list, changes it and gives it back.

#include "engine/assets/field_visitor.h"
#include "engine/render_data/material.h"
#include "engine/render_data/mesh.h"
#include "engine/scene/behaviour.h"

#include <memory>
#include <vector>

namespace engine {

class MeshRenderer : public Behaviour {
public:
    // --- authored ---
    PrimitiveShape primitive = PrimitiveShape::Box; ///< the mesh, unless one is set in code

    // --- the mesh ---
    /// The mesh drawn: the one set in code, else the primitive's (made on first use).
    [[nodiscard]] const Mesh& GetMesh() const;
    /// Draws `mesh` instead of the primitive (voxel models); null returns to the primitive.
    void SetMesh(std::shared_ptr<const Mesh> mesh) noexcept { custom = std::move(mesh); }

    // --- materials ---
    /// A copy of the material list, in order.
    [[nodiscard]] std::vector<AssetRef<Material>> Materials() const { return materials; }
    void SetMaterials(std::vector<AssetRef<Material>> list) { materials = std::move(list); }
    [[nodiscard]] std::size_t MaterialCount() const noexcept { return materials.size(); }
    /// The first material, or null when the list is empty.
    [[nodiscard]] const Material* FirstMaterial() const noexcept;

    void Fields(FieldVisitor& visitor) override;
    /// Drawing reads it; it never steps (a level holds hundreds, the frame loop passes them by).
    [[nodiscard]] bool TakesFrameSteps() const noexcept override { return false; }

private:
    std::vector<AssetRef<Material>> materials;
    std::shared_ptr<const Mesh> custom;
    mutable std::shared_ptr<const Mesh> made; // the shared primitive, once asked for
    mutable PrimitiveShape madeFor = PrimitiveShape::None;
};

} // namespace engine
