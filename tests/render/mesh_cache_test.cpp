// The renderer's GPU mesh copies, with a counter standing in for the GL buffers: a mesh is sent
// once while it stays the same, again when it changes, a new mesh at a dead one's address gets
// its own copy, and copies left undrawn are freed.
#include "engine/render_data/mesh.h"
#include "render/mesh_cache.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <vector>

namespace {

using engine::Mesh;

/// What an entry holds here: which fill made it and how often it was filled.
struct FakeBuffers {
    int fills = 0;
    std::uint64_t filledFrom = 0; // the id of the mesh last sent
};

struct Fixture {
    render::MeshCache<FakeBuffers> cache;
    int fills = 0;
    std::vector<std::uint64_t> freed; // the ids whose copies were freed

    const FakeBuffers& Use(const Mesh& mesh, std::uint64_t frame) {
        return cache.Use(mesh, frame, [this](FakeBuffers& b, const Mesh& m) {
            ++fills;
            ++b.fills;
            b.filledFrom = m.Id();
        });
    }
    void Release(std::uint64_t frame) {
        cache.ReleaseUnused(frame, [this](FakeBuffers& b) { freed.push_back(b.filledFrom); });
    }
};

TEST(MeshCache, AMeshIsSentOnceUntilItChanges) {
    Fixture f;
    Mesh box = engine::MakeBox();
    for (std::uint64_t frame = 1; frame <= 3; ++frame)
        f.Use(box, frame);
    EXPECT_EQ(f.fills, 1);

    box.AddTriangle(0, 1, 2);
    const FakeBuffers& again = f.Use(box, 4);
    EXPECT_EQ(f.fills, 2) << "the edited mesh is sent again";
    EXPECT_EQ(again.fills, 2) << "into the same entry";
    EXPECT_EQ(f.cache.Size(), 1u);
}

TEST(MeshCache, ANewMeshAtAFreedMeshsAddressGetsItsOwnCopy) {
    Fixture f;
    alignas(Mesh) std::byte storage[sizeof(Mesh)];
    const Mesh* dead = new (storage) Mesh(engine::MakeBox());
    const std::uint64_t deadId = dead->Id();
    f.Use(*dead, 1);
    dead->~Mesh();

    // The same address and the same data: the address and a sample of the vertices could not
    // tell these apart.
    const Mesh* born = new (storage) Mesh(engine::MakeBox());
    const FakeBuffers& copy = f.Use(*born, 2);
    EXPECT_EQ(copy.filledFrom, born->Id());
    EXPECT_EQ(copy.fills, 1);
    EXPECT_EQ(f.cache.Size(), 2u) << "the dead mesh's copy waits to be freed";

    constexpr std::uint64_t Kept = render::MeshCache<FakeBuffers>::FramesKept;
    f.Use(*born, 1 + Kept);
    f.Release(1 + Kept);
    EXPECT_TRUE(f.freed.empty()) << "undrawn for just FramesKept frames: still kept";
    f.Release(2 + Kept);
    EXPECT_EQ(f.freed, std::vector<std::uint64_t>{deadId}) << "only the undrawn copy goes";
    EXPECT_EQ(f.cache.Size(), 1u);
    born->~Mesh();
}

} // namespace
