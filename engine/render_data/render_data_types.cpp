/*
 * Binds each rendering-data class to the string that content files spell, five behaviours in one
 * registry and Material in the asset registry. The strings stand apart from the class names, so
 * changing one here affects existing content.
 */
#include "engine/render_data/render_data_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/directional_light.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/render_data/particle_system.h"
#include "engine/render_data/scene_look.h"

namespace engine {

void RegisterRenderDataTypes(BehaviourRegistry& behaviours, AssetTypeRegistry& assets) {
    behaviours.Register<Camera>("Camera");
    behaviours.Register<MeshRenderer>("MeshRenderer");
    behaviours.Register<ParticleSystem>("ParticleSystem");
    behaviours.Register<DirectionalLight>("DirectionalLight");
    behaviours.Register<SceneLook>("SceneLook");
    assets.Register<Material>("Material");
}

} // namespace engine
