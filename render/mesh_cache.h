#pragma once
// The renderer's copies of meshes on the GPU, found by each mesh's identity: its id, never
// reused in the process (unlike an address, which a new mesh may take over from a freed one),
// and its version, which moves on when the mesh is edited, so an edited mesh is sent again.
// Free of GL: the renderer says what an entry's buffers are and how they are filled and freed.
//
// Freeing: a mesh does not report its end (the engine knows nothing of the GPU), so an entry
// not drawn for `FramesKept` frames is freed. Ids are never reused, so until then a dead mesh's
// entry is only memory held, never drawn for another mesh; a live mesh that comes back into
// view after that is sent again.

#include "engine/render_data/mesh.h"

#include <cstdint>
#include <unordered_map>

namespace render {

/// `Buffers` is what one mesh's copy holds (vertex array and buffers for the renderer).
template <typename Buffers> class MeshCache {
public:
    /// Frames an entry stays undrawn before it is freed: two seconds at 60 frames a second.
    static constexpr std::uint64_t FramesKept = 120;

    MeshCache() = default;
    MeshCache(const MeshCache&) = delete; // entries hold GPU objects freed once
    MeshCache& operator=(const MeshCache&) = delete;

    /// The copy of `mesh`, marked drawn in `frame`. `fill(buffers, mesh)` runs first when the
    /// mesh is new here or changed since it was last filled; the buffers it gets are zero-made
    /// for a new mesh and the old ones for a changed mesh.
    template <typename Fill>
    const Buffers& Use(const engine::Mesh& mesh, std::uint64_t frame, Fill&& fill) {
        auto [it, isNew] = entries.try_emplace(mesh.Id());
        Entry& entry = it->second;
        entry.lastUsedFrame = frame;
        if (isNew || entry.version != mesh.Version()) {
            fill(entry.buffers, mesh);
            entry.version = mesh.Version();
        }
        return entry.buffers;
    }

    /// Frees, with `free(buffers)`, every entry not drawn in the last `FramesKept` frames.
    template <typename Free> void ReleaseUnused(std::uint64_t frame, Free&& free) {
        for (auto it = entries.begin(); it != entries.end();) {
            if (frame - it->second.lastUsedFrame > FramesKept) {
                free(it->second.buffers);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    /// Frees every entry with `free(buffers)`.
    template <typename Free> void Clear(Free&& free) {
        for (auto& [id, entry] : entries)
            free(entry.buffers);
        entries.clear();
    }

    /// Entries held, for tests.
    [[nodiscard]] std::size_t Size() const noexcept { return entries.size(); }

private:
    struct Entry {
        Buffers buffers{};
        std::uint64_t version = 0;       // the mesh version the buffers hold
        std::uint64_t lastUsedFrame = 0; // the renderer's frame count when last drawn
    };
    std::unordered_map<std::uint64_t, Entry> entries; // by mesh id
};

} // namespace render
