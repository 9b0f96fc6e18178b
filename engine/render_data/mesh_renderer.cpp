/*
 * Chooses the mesh to draw: one set in code wins, otherwise the shared primitive is kept and
 * looked up again only once the authored shape has changed.
 */
#include "engine/render_data/mesh_renderer.h"

namespace engine {

const Mesh& MeshRenderer::GetMesh() const {
    if (custom) return *custom;
    if (!made || madeFor != primitive) {
        made = SharedPrimitive(primitive);
        madeFor = primitive;
    }
    return *made;
}

const Material* MeshRenderer::FirstMaterial() const noexcept {
    return materials.empty() ? nullptr : materials.front().Get();
}

void MeshRenderer::Fields(FieldVisitor& visitor) {
    visitor.Field("primitive", primitive);
    visitor.Field("materials", materials);
}

} // namespace engine
