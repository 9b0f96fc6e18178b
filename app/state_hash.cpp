// The final-state fingerprint of a run.
#include "app/state_hash.h"

#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/storage.h"
#include "game/flow/game_core.h"
#include "game/save/save_manager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace app {

namespace {

class Fnv1a {
public:
    void Bytes(const void* data, std::size_t size) noexcept {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            // FNV-1a mixes the byte in before multiplying; the other order gives different hashes.
            // The unsigned product wraps modulo 2^64 by design.
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }
    void Text(const std::string& text) noexcept {
        Bytes(text.data(), text.size());
        const char end = '\0'; // so that "ab"+"c" and "a"+"bc" differ
        Bytes(&end, 1);
    }
    // Hashes the value's bytes in memory, so T must have no padding, whose contents are
    // unspecified, and byte order affects the result.
    template <typename T> void Value(const T& value) noexcept { Bytes(&value, sizeof value); }
    [[nodiscard]] std::uint64_t Result() const noexcept { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

/// One object's entry: its path and its placement as raw bits.
struct ObjectEntry {
    std::string path;
    std::array<std::uint32_t, 11> bits{}; // position 3, rotation 4, scale 3, active 1

    // Objects can share a path, so the bits break the tie. Entries that still compare equal are
    // identical, and their order cannot change the hash.
    bool operator<(const ObjectEntry& other) const {
        return path != other.path ? path < other.path : bits < other.bits;
    }
};

void Collect(const engine::SceneObject& object, std::vector<ObjectEntry>& into) {
    // Returning before the loop over children is what leaves out the whole subtree.
    if (object.IsBeingDestroyed() || object.HasTag(PresentationTag)) return;
    ObjectEntry entry;
    entry.path = object.Path();
    const engine::Vec3 p = object.Position();
    const engine::Quat r = object.Rotation();
    const engine::Vec3 s = object.LossyScale();
    const float values[] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z};
    // Bits keep the comparison exact: 0.0f and -0.0f count as different, and even a NaN sorts
    // consistently, which float comparison would not give.
    for (std::size_t i = 0; i < std::size(values); ++i)
        entry.bits[i] = std::bit_cast<std::uint32_t>(values[i]);
    entry.bits[10] = object.ActiveInHierarchy() ? 1u : 0u;
    into.push_back(std::move(entry));
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Collect(object.Child(i), into);
}

} // namespace

std::uint64_t StateHash(engine::Engine& engine) {
    Fnv1a hash;
    const auto& store = engine.Module<engine::Storage>().Store();
    // An absent document hashes the same as an empty one; either way Text still adds its end byte.
    hash.Text(store.GetText(game::SaveManager::GameDataKey).value_or(""));
    hash.Value(engine.GetTime().FrameCount());

    // The counters stay zero without a game core or player data, so the same number of bytes is
    // hashed in either case.
    std::int32_t counters[4] = {};
    if (game::GameCore::instance && game::GameCore::instance->playerData) {
        const game::PlayerData& progress = *game::GameCore::instance->playerData;
        counters[0] = progress.currentMoney;
        counters[1] = progress.currentWorldFromPool;
        counters[2] = progress.currentLevelInWorld;
        counters[3] = progress.levelProgress;
    }
    hash.Value(counters);

    std::vector<ObjectEntry> objects;
    for (const auto& scene : engine.Scenes()) {
        for (const auto& root : scene->Roots())
            Collect(*root, objects);
    }
    // Sorting removes any dependence on the order of scenes, roots and children.
    std::sort(objects.begin(), objects.end());
    for (const ObjectEntry& entry : objects) {
        hash.Text(entry.path);
        hash.Value(entry.bits);
    }
    return hash.Result();
}

} // namespace app
