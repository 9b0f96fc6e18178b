// Query filters of the entity world: the components an entity must lack to match.
#pragma once

namespace engine {

/// Names the components that exclude an entity from a query:
///     world.Each<VoxelComponent, Velocity>(Exclude<ExplodedTag>{}, [](Entity, auto&, auto&) {});
/// Every query also excludes `TemplateTag` unless that tag is one of its required components.
template <typename... Components> struct Exclude {};

} // namespace engine
