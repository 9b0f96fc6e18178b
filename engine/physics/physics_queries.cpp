// Ray casts and overlap queries against the exact collider shapes.
#include "engine/physics/bullet_records.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

#include <cmath>

namespace engine {
namespace {

// `live` is as of the last sync. Destruction is asked about again because it can begin after that
// sync without moving either counter SyncForQuery compares.
bool Considered(const physics_internal::ColliderEntry& entry, LayerMask layers,
                TriggerHits triggers) {
    if (!entry.live || entry.collider->IsBeingDestroyed()) return false;
    if (triggers == TriggerHits::Ignore && entry.trigger) return false;
    return MaskHasLayer(layers, entry.collider->Object().Layer());
}

} // namespace

std::optional<RayHit> PhysicsWorld::RayCast(const Ray& ray, float maxDistance, LayerMask layers,
                                            TriggerHits triggers) {
    const float length = glm::length(ray.direction);
    // The comparisons are written negated so that NaN fails them too. An infinite `maxDistance` is
    // accepted.
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return std::nullopt;
    SyncForQuery();
    // Distances come out in world units whatever length the caller's direction had: (0, 0, 2)
    // becomes (0, 0, 1).
    const Ray unit{ray.origin, ray.direction / length};
    std::optional<RayHit> best;
    float reach = maxDistance;
    for (const auto& entry : impl->colliders) {
        if (!Considered(*entry, layers, triggers)) continue;
        const auto hit = physics_internal::RayEnters(entry->shape, unit, reach);
        if (!hit) continue;
        // The nearest hit so far becomes the limit for the colliders that follow, which is why
        // `best` is overwritten below without a comparison.
        reach = hit->distance;
        SceneObject& object =
            entry->owner ? entry->owner->body->Object() : entry->collider->Object();
        best = RayHit{unit.PointAt(hit->distance), hit->normal, hit->distance, entry->collider,
                      &object};
    }
    return best;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   LayerMask layers, TriggerHits triggers) {
    std::vector<Collider*> found;
    if (!(radius >= 0.0f)) return found;
    SyncForQuery();
    for (const auto& entry : impl->colliders) {
        if (!Considered(*entry, layers, triggers)) continue;
        const auto& shape = entry->shape;
        // The closest point of the bounds: for bounds 0..1 on each axis and a centre at (3, 0.5,
        // 0.5) it is (1, 0.5, 0.5), 2 away, so a radius of 1 skips the exact test.
        const Vec3 nearest = glm::clamp(center, shape.boundsMin, shape.boundsMax);
        if (glm::length(nearest - center) > radius + 1e-4f) continue; // far from its bounds
        if (physics_internal::TouchesBall(shape, center, radius)) found.push_back(entry->collider);
    }
    return found;
}

} // namespace engine
