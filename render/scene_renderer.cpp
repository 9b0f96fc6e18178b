// The 3D view's GL side: sky, shadow pass, opaque meshes and cubes, blended meshes, particles,
// billboards, drawn from a gathered frame; and the GPU copies of its meshes.
#include "render/scene_renderer.h"

#include "engine/render_data/mesh.h"
#include "engine/ui/sprite.h"
#include "render/scene_shaders.h"
#include "render/texture_cache.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <utility>

namespace render {
namespace {

using engine::Colour;
using engine::Mat4;
using engine::Vec3;

// GLSL wants the version on the first line, so these are put in front of the shared vertex
// sources. The same source is built twice, with INSTANCED defined for the cubes and without it for
// single meshes.
constexpr const char* InstancedLine = "#version 300 es\n#define INSTANCED 1\n";
constexpr const char* PlainLine = "#version 300 es\n";

// A corner of a particle or billboard, already in world space. QuadLayout describes these fields
// to GL by offset and type, so the two must change together.
struct QuadVertex {
    float position[3];
    float uv[2];
    float colour[4];
};

// Describes MeshVertex to the bound vertex array: position, normal and colour at locations 0, 1
// and 2. Each pointer call also records the buffer then bound to GL_ARRAY_BUFFER, so both the
// vertex array and its buffer must be bound before this is called.
void VertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(engine::MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::MeshVertex, colour)));
}

// The same for QuadVertex, with the same need for bound objects; location 1 is the texture
// coordinate here, not a normal. The buffer may be refilled later without calling this again, as
// the vertex array remembers the buffer's name and not its contents.
void QuadLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, colour)));
}

// `right` and `up` are half extents, from the centre to a side. Appends six vertices, as the quads
// are drawn without an index buffer.
void PushQuad(std::vector<QuadVertex>& out, const Vec3& centre, const Vec3& right, const Vec3& up,
              const Colour& c) {
    const Vec3 corners[4] = {centre - right - up, centre + right - up, centre + right + up,
                             centre - right + up};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}}; // pictures are stored top row first
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    for (int i : {0, 1, 2, 0, 2, 3}) {
        out.push_back({{corners[i].x, corners[i].y, corners[i].z},
                       {uvs[i][0], uvs[i][1]},
                       {c.r, c.g, c.b, c.a}});
    }
}

/// The camera's right and up in the world, so that quads face it.
std::pair<Vec3, Vec3> CameraRightAndUp(const Mat4& view) {
    // The rows of the view's rotation are the camera's axes in the world; glm indexes by column
    // first, so row 0 is read as view[0][0], view[1][0], view[2][0]. The axes have unit length as
    // long as the view carries no scale.
    return {Vec3(view[0][0], view[1][0], view[2][0]), Vec3(view[0][1], view[1][1], view[2][1])};
}

} // namespace

// Frees GL objects, so the context they were made in must still be current.
SceneRenderer::~SceneRenderer() {
    meshes.Clear(FreeGpuMesh);
    // The batches hold their meshes outside the cache, so clearing the cache does not free them.
    for (StillBatch& batch : stillBatches) {
        if (batch.gpu.vertexArray != 0) FreeGpuMesh(batch.gpu);
    }
    const GLuint arrays[] = {emptyVertexArray, cubeVertexArray, quadVertexArray};
    glDeleteVertexArrays(3, arrays);
    const GLuint buffers[] = {cubeVertexBuffer, cubeIndexBuffer, cubeInstanceBuffer,
                              quadVertexBuffer};
    glDeleteBuffers(4, buffers);
    if (shadowFramebuffer != 0) glDeleteFramebuffers(1, &shadowFramebuffer);
    if (shadowTexture != 0) glDeleteTextures(1, &shadowTexture);
}

bool SceneRenderer::Initialise(std::string& error) {
    const std::string instanced = std::string(InstancedLine);
    const std::string plain = std::string(PlainLine);
    // The parts are joined in this order because GLSL needs a function declared before it is used.
    // Both lit programs take the same fragment source, so cubes and meshes are shaded alike.
    const std::string litFragment =
        std::string(shaders::LitFragmentHead) + shaders::GradeFunctions + shaders::LitFragment;
    // The chain stops at the first program that fails to build, and Initialise returns before any
    // vertex array, buffer or texture is made.
    if (!skyProgram.Build("sky", shaders::Sky, shaders::SkyFragment, error) ||
        !litProgram.Build("lit", plain + shaders::LitVertex, litFragment, error) ||
        !litInstancedProgram.Build("lit instanced", instanced + shaders::LitVertex, litFragment,
                                   error) ||
        !outlineProgram.Build("outline", shaders::OutlineVertex, shaders::OutlineFragment, error) ||
        !depthProgram.Build("shadow depth", plain + shaders::DepthVertex, shaders::DepthFragment,
                            error) ||
        !depthInstancedProgram.Build("shadow depth instanced", instanced + shaders::DepthVertex,
                                     shaders::DepthFragment, error) ||
        !particleProgram.Build("particles", shaders::QuadVertex, shaders::ParticleFragment,
                               error) ||
        !billboardProgram.Build("billboards", shaders::QuadVertex, shaders::BillboardFragment,
                                error)) {
        return false;
    }
    // The sky is drawn without vertex attributes, but a vertex array is bound for it all the same;
    // this one stays empty.
    glGenVertexArrays(1, &emptyVertexArray);

    // One unit cube shared by every voxel instance; per-instance model matrix and colour.
    const engine::Mesh cube = engine::MakeBox();
    glGenVertexArrays(1, &cubeVertexArray);
    glBindVertexArray(cubeVertexArray);
    glGenBuffers(1, &cubeVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(cube.Vertices().size() * sizeof(engine::MeshVertex)),
                 cube.Vertices().data(), GL_STATIC_DRAW);
    VertexLayout();
    glGenBuffers(1, &cubeIndexBuffer);
    // The index buffer's binding is part of the vertex array's state, so it is bound while
    // cubeVertexArray is. Drawing later needs the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(cube.Indices().size() * sizeof(std::uint32_t)),
                 cube.Indices().data(), GL_STATIC_DRAW);
    cubeIndexCount = static_cast<GLsizei>(cube.Indices().size());
    glGenBuffers(1, &cubeInstanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cubeInstanceBuffer);
    const auto instanceStride = static_cast<GLsizei>(sizeof(CubeInstance));
    // A matrix attribute takes one location per column, here 3 to 6, each a vec4 further into
    // CubeInstance. The divisor of 1 moves on once per cube instead of once per vertex; without it
    // the corners of one cube would read different matrices.
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(3 + column);
        glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, instanceStride,
                              reinterpret_cast<const void*>(offsetof(CubeInstance, model) +
                                                            column * sizeof(engine::Vec4)));
        glVertexAttribDivisor(3 + column, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, instanceStride,
                          reinterpret_cast<const void*>(offsetof(CubeInstance, colour)));
    glVertexAttribDivisor(7, 1);

    glGenVertexArrays(1, &quadVertexArray);
    glBindVertexArray(quadVertexArray);
    glGenBuffers(1, &quadVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    QuadLayout();
    // Unbound so that a later index buffer binding cannot change the quads' vertex array.
    glBindVertexArray(0);

    // A size of zero or less turns shadows off: the framebuffer is not made, and DrawFrame skips
    // the shadow pass when its name is 0.
    if (def.shadowMapSize > 0) {
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, def.shadowMapSize, def.shadowMapSize,
                     0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a lookup returns how far a reference depth passes against the stored
        // one instead of the depth itself. Together with linear filtering this can soften the
        // shadow's edge between texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture,
                               0);
        // The framebuffer holds depth alone, so writing and reading colour are switched off for
        // it.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) { // shadows are a nicety: go on without them
            glDeleteFramebuffers(1, &shadowFramebuffer);
            glDeleteTextures(1, &shadowTexture);
            // Both names go to 0 together because they are tested apart: DrawFrame looks at the
            // framebuffer to decide on the pass, SetLightUniforms at the texture to tell the
            // shaders whether there are shadows.
            shadowFramebuffer = shadowTexture = 0;
        }
    }
    return true;
}

// Makes the GL objects on the first call and refills the same ones afterwards, so a changed mesh
// keeps its names. Serves both the mesh cache and the merged batches. It leaves no vertex array
// bound.
void SceneRenderer::FillGpuMesh(GpuMesh& gpu, const engine::Mesh& mesh) {
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    const auto& vertices = mesh.Vertices();
    const auto& indices = mesh.Indices();
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(vertices.size() * sizeof(engine::MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    VertexLayout();
    // Bound while the mesh's vertex array is, which is what ties the indices to it. Unbinding the
    // vertex array first would lose the link.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(indices.size());
    // The box starts at the first vertex and not at zero, or a mesh lying away from its origin
    // would get a box reaching back to it. An empty mesh gets a box of no size. DrawOutlines grows
    // the rim from these bounds, which are in the mesh's own space.
    gpu.boundsMin = gpu.boundsMax = vertices.empty() ? Vec3(0.0f) : vertices.front().position;
    for (const engine::MeshVertex& v : vertices) {
        gpu.boundsMin = glm::min(gpu.boundsMin, v.position);
        gpu.boundsMax = glm::max(gpu.boundsMax, v.position);
    }
}

// The names stay in `gpu` after the objects are gone, so the caller must drop or overwrite it and
// not draw or fill it again.
void SceneRenderer::FreeGpuMesh(GpuMesh& gpu) {
    glDeleteVertexArrays(1, &gpu.vertexArray);
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
}

// Gives one draw per item in the given order, which keeps the blended list far to near. The draws
// point at the items and at the cached meshes, so both must stay in place until the frame is
// drawn.
std::vector<SceneRenderer::MeshDraw>
SceneRenderer::UploadMeshes(const std::vector<MeshDrawItem>& items) {
    std::vector<MeshDraw> draws;
    draws.reserve(items.size());
    for (const MeshDrawItem& item : items)
        draws.push_back({&meshes.Use(*item.mesh, frame, FillGpuMesh), &item});
    return draws;
}

// Splits the solid meshes in two: those that have not moved join a merged mesh per emissive
// colour, the others get a draw of their own. Merged meshes are rebuilt when their signature
// changes, so scenery at rest costs a hash per frame and a single draw per colour.
std::vector<SceneRenderer::MeshDraw>
SceneRenderer::UploadOpaque(const std::vector<MeshDrawItem>& items) {
    // A mesh that has moved once is drawn on its own from then on: a character's parts or a
    // knocked crate leave the merged mesh once instead of rebuilding it every frame they move.
    constexpr std::size_t MostGlows = 8; // distinct emissive colours merged; more: one by one
    // The batches live on from frame to frame with their GPU meshes; their item lists and
    // signatures are made anew each time, since the items belong to this frame's SceneFrame.
    for (StillBatch& batch : stillBatches) {
        batch.items.clear();
        batch.signature = 1469598103934665603ull; // FNV-1a over what the merged mesh holds
    }
    std::vector<MeshDraw> draws;
    draws.reserve(items.size());
    for (const MeshDrawItem& item : items) {
        // Merging needs an identity to follow across frames. Flat and outlined meshes stay out
        // because those settings belong to a whole draw, and the merged draw has neither.
        if (item.source != nullptr && !item.flat && !item.outline) {
            // A renderer seen for the first time gets a `movedAt` of 0, which stands for never
            // moved, so it is merged at once.
            auto [at, added] = placements.try_emplace(item.source, Placement{item.model, 0, frame});
            Placement& placement = at->second;
            placement.seenAt = frame;
            // An exact comparison: the smallest change in the matrix counts as a move. `movedAt`
            // is not set back to 0, and `frame` is at least 1 here because DrawFrame counts it up
            // first, so the mark cannot be mistaken for never moved.
            if (!added && placement.model != item.model) {
                placement.model = item.model;
                placement.movedAt = frame;
            }
            auto batch =
                std::find_if(stillBatches.begin(), stillBatches.end(),
                             [&item](const StillBatch& b) { return b.emissive == item.emissive; });
            // A new glow opens a batch until there are eight. Meshes with a further glow find no
            // batch and fall through to a draw of their own. A batch is not removed when it
            // empties, so it goes on holding its colour's place.
            if (placement.movedAt == 0 && batch == stillBatches.end() &&
                stillBatches.size() < MostGlows) {
                stillBatches.emplace_back();
                stillBatches.back().emissive = item.emissive;
                stillBatches.back().signature = 1469598103934665603ull;
                // Adding to the vector may move its elements, which makes the old iterator
                // useless; it is taken again from the end.
                batch = stillBatches.end() - 1;
            }
            if (placement.movedAt == 0 && batch != stillBatches.end()) {
                batch->items.push_back(&item);
                const std::uint64_t id = item.mesh->Id(), version = item.mesh->Version();
                auto mix = [&batch](const void* data, std::size_t bytes) {
                    const auto* p = static_cast<const unsigned char*>(data);
                    for (std::size_t k = 0; k < bytes; ++k)
                        batch->signature = (batch->signature ^ p[k]) * 1099511628211ull;
                };
                // The signature covers which renderers are in the batch and in what order, their
                // mesh's identity and version, and their colour. The matrix can be left out: a
                // changed one marks the renderer as moved, which takes it off the list and so
                // changes the signature.
                mix(&item.source, sizeof(item.source));
                mix(&id, sizeof(id));
                mix(&version, sizeof(version));
                mix(&item.colour, sizeof(item.colour));
                continue;
            }
        }
        // Reached by whatever was not merged. Merged items do not touch the cache, so it sees no
        // use of their single meshes here.
        draws.push_back({&meshes.Use(*item.mesh, frame, FillGpuMesh), &item});
    }
    // Forget renderers gone for a while (the last level's), so the table does not grow.
    if (frame % 120 == 0) {
        // Sweeping each 120th frame for entries more than 120 frames old forgets a renderer 121 to
        // 240 frames after it was last seen: last seen at 119 it goes at frame 240, last seen at
        // 120 it goes at 360. One that comes back later counts as unmoved again.
        std::erase_if(placements,
                      [this](const auto& entry) { return frame - entry.second.seenAt > 120; });
    }
    for (StillBatch& batch : stillBatches) {
        if (batch.items.empty()) {
            // Forgets what was built, so the batch is merged afresh once it has items again. The
            // GPU mesh itself is kept for that.
            batch.builtSignature = 0;
            continue;
        }
        if (batch.signature != batch.builtSignature) {
            RebuildStillScenery(batch);
            batch.builtSignature = batch.signature;
        }
        // The merged vertices are already in the world and carry their materials' colours, so the
        // draw uses an identity matrix and white. The emissive colour is not in the vertices and
        // goes along as the batch's uniform.
        batch.item.mesh = nullptr; // drawn from the batch's own GPU copy
        batch.item.model = Mat4(1.0f);
        batch.item.colour = Colour{1.0f, 1.0f, 1.0f, 1.0f};
        batch.item.emissive = batch.emissive;
        // Points into `stillBatches`, which is why this loop runs after the vector has stopped
        // growing. It must not grow again until the frame is drawn.
        draws.push_back({&batch.gpu, &batch.item});
        const int count = static_cast<int>(batch.items.size());
        stats.batched += count;
        // Keeps the count in source meshes: 40 merged ones add 39 here and 1 in DrawMeshes.
        stats.meshes += count - 1; // DrawMeshes counts the merged mesh once
    }
    return draws;
}

// Bakes the batch's items into one world-space mesh and uploads it over the batch's old one. The
// merged copy in memory is dropped at the end, so the next change starts again from the source
// meshes.
void SceneRenderer::RebuildStillScenery(StillBatch& batch) {
    engine::Mesh merged;
    std::size_t vertexCount = 0, indexCount = 0;
    for (const MeshDrawItem* item : batch.items) {
        // Counted beforehand so that the merged mesh can reserve its room once instead of growing
        // as it is filled.
        vertexCount += item->mesh->Vertices().size();
        indexCount += item->mesh->Indices().size();
    }
    merged.Reserve(vertexCount, indexCount);
    for (const MeshDrawItem* item : batch.items) {
        const engine::Mat3 turn = engine::Mat3(item->model);
        const bool mirrored = glm::determinant(turn) < 0.0f;
        // Normals go through the inverse transpose so that they stay at right angles to the
        // surface under uneven scale. Scaled by 2 along x, a normal along (1, 1, 0) turns towards
        // (0.5, 1, 0) and is then normalised.
        const engine::Mat3 normals = glm::transpose(glm::inverse(turn));
        const auto& vertices = item->mesh->Vertices();
        const auto& indices = item->mesh->Indices();
        // Indices count from the start of their own mesh, so they are shifted by the vertices
        // already merged: after a mesh of 24 vertices, index 0 of the next becomes 24.
        const auto first = static_cast<std::uint32_t>(merged.Vertices().size());
        for (const engine::MeshVertex& v : vertices) {
            engine::MeshVertex w;
            w.position = Vec3(item->model * engine::Vec4(v.position, 1.0f));
            w.normal = glm::normalize(normals * v.normal);
            // The material's colour is multiplied in per vertex, which lets meshes of different
            // colours share a draw. Alpha is set to 1, as this path takes the opaque list alone.
            w.colour = Colour{v.colour.r * item->colour.r, v.colour.g * item->colour.g,
                              v.colour.b * item->colour.b, 1.0f};
            merged.AddVertex(w);
        }
        // A mirrored placement turns the winding round; the merged mesh is drawn unmirrored.
        for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
            if (mirrored)
                merged.AddTriangle(first + indices[k], first + indices[k + 2],
                                   first + indices[k + 1]);
            else
                merged.AddTriangle(first + indices[k], first + indices[k + 1],
                                   first + indices[k + 2]);
        }
    }
    FillGpuMesh(batch.gpu, merged);
}

void SceneRenderer::UploadCubes(const std::vector<CubeInstance>& cubes) {
    // Cube instances go up in one buffer.
    glBindBuffer(GL_ARRAY_BUFFER, cubeInstanceBuffer);
    // The buffer at least doubles when it is too small, so a slowly growing world does not
    // reallocate each frame: with room for 100, asking for 101 gives 200 and asking for 500 gives
    // 500. It does not shrink. Its name stays the same, so the cubes' vertex array still points to
    // it.
    if (cubes.size() > cubeInstanceCapacity) {
        cubeInstanceCapacity = std::max(cubes.size(), cubeInstanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(cubeInstanceCapacity * sizeof(CubeInstance)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (!cubes.empty()) {
        // Fills the front of the buffer. What lies behind is left from earlier frames and is not
        // drawn, since the passes draw as many instances as there are cubes.
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(cubes.size() * sizeof(CubeInstance)), cubes.data());
    }
}

void SceneRenderer::Draw(engine::Engine& engine, const engine::Camera* camera,
                         const std::vector<CubeInstance>& cubes, TextureCache& textures, int width,
                         int height, const Vec3& viewOffset) {
    const ShadowBoxDef shadowBox{def.shadowRadius, def.shadowFocusDistance};
    // The gathered frame is a temporary that lives until DrawFrame returns, which the draws built
    // there rely on, as they point into its lists.
    DrawFrame(GatherSceneFrame(engine, camera, shadowBox, viewOffset), cubes, textures, width,
              height);
}

void SceneRenderer::DrawFrame(const SceneFrame& scene, const std::vector<CubeInstance>& cubes,
                              TextureCache& textures, int width, int height) {
    // Counted up before anything else: the mesh cache and the placements are stamped with this
    // number, and a 0 among the placements means never moved.
    ++frame;
    stats = {};
    ClearTarget(width, height);
    DrawSky(scene);
    if (!scene.hasCamera) return; // nothing to look through yet: the sky alone

    // Everything is uploaded before the first pass, because the shadow pass and the main pass
    // share the same draws and the same cube instances.
    const std::vector<MeshDraw> opaque = UploadOpaque(scene.opaque);
    const std::vector<MeshDraw> blended = UploadMeshes(scene.blended);
    UploadCubes(cubes);
    if (shadowFramebuffer != 0) {
        DrawShadowPass(opaque, cubes.size(), scene.light);
        // The shadow pass leaves the viewport at the shadow map's size.
        glViewport(0, 0, width, height);
    }
    DrawSolidsAndBlended(opaque, blended, cubes.size(), scene);
    // Particles and billboards are still tested against the solids' depth but write none, so they
    // do not cut holes into each other. Blending on and culling off are left as
    // DrawSolidsAndBlended set them.
    glDepthMask(GL_FALSE);
    DrawParticles(scene);
    DrawBillboards(scene, textures);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    stats.cubes = static_cast<int>(cubes.size());
    // Last, because the draws above hold pointers to the cached meshes.
    meshes.ReleaseUnused(frame, FreeGpuMesh);
}

void SceneRenderer::ClearTarget(int width, int height) {
    glViewport(0, 0, width, height);
    // glClear obeys both the scissor box and the depth mask, so a state left over from other
    // drawing, such as a clipped user interface, would leave parts of the target uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SceneRenderer::DrawSky(const SceneFrame& scene) {
    // With the depth test off GL writes no depth either, so the sky covers the screen and yet
    // whatever comes after is drawn over it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    skyProgram.Use();
    const Colour& top = scene.sky;
    const Colour& horizon = scene.look.horizon;
    glUniform3f(skyProgram.Uniform("uTop"), top.r, top.g, top.b);
    glUniform3f(skyProgram.Uniform("uHorizon"), horizon.r, horizon.g, horizon.b);
    glUniform1f(skyProgram.Uniform("uHasView"), scene.hasCamera ? 1.0f : 0.0f);
    if (scene.hasCamera) {
        // The top colour is reached at the top of the screen, however the camera is pitched.
        const Mat4 inverse = glm::inverse(scene.viewProjection);
        // Takes a point in the middle of the screen's width from clip space back to the world; the
        // division by w undoes the perspective.
        auto unproject = [&inverse](float y, float z) {
            const engine::Vec4 p = inverse * engine::Vec4(0.0f, y, z, 1.0f);
            return Vec3(p) / p.w;
        };
        // The ray through the top centre of the screen, from the near plane (z = -1) to the far
        // plane (z = 1). Being of unit length, its y is the sine of its elevation.
        const Vec3 ray = glm::normalize(unproject(1.0f, 1.0f) - unproject(1.0f, -1.0f));
        glUniformMatrix4fv(skyProgram.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(inverse));
        glUniform1f(skyProgram.Uniform("uTopElevation"), ray.y);
        // The light's direction is the way it travels, so the sun lies the opposite way.
        const Vec3 toSun = -scene.light.direction;
        glUniform3fv(skyProgram.Uniform("uToSun"), 1, glm::value_ptr(toSun));
        glUniform3fv(skyProgram.Uniform("uSunColour"), 1, glm::value_ptr(scene.light.colour));
    }
    glBindVertexArray(emptyVertexArray);
    // Three vertices without any buffer.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// Draws the solids' depth as the light sees it. It is given the opaque list and the cubes, so
// blended meshes cast no shadow. Afterwards framebuffer 0 is bound and culling is off; the caller
// puts the viewport back.
void SceneRenderer::DrawShadowPass(const std::vector<MeshDraw>& draws, std::size_t cubeCount,
                                   const SunLight& light) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, def.shadowMapSize, def.shadowMapSize);
    // Works because the depth mask is still on from ClearTarget; with it off the old shadows would
    // remain.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE); // thin and open meshes cast too
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths a little away from the light, more on surfaces steep to it. Without
    // this a lit surface would shadow itself in stripes, as the map's depth is coarse.
    glPolygonOffset(1.5f, 2.0f);
    depthProgram.Use();
    glUniformMatrix4fv(depthProgram.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(light.viewProjection));
    const GLint modelAt = depthProgram.Uniform("uModel");
    for (const MeshDraw& d : draws) {
        if (d.item->flat) continue; // flat surfaces (the sky dome, markers) cast nothing
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(d.item->model));
        glBindVertexArray(d.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    // The instances come from the buffer UploadCubes filled this frame, the matrix of each cube
    // included, so no model uniform is set.
    if (cubeCount > 0) {
        depthInstancedProgram.Use();
        glUniformMatrix4fv(depthInstancedProgram.Uniform("uLightViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(light.viewProjection));
        glBindVertexArray(cubeVertexArray);
        glDrawElementsInstanced(GL_TRIANGLES, cubeIndexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(cubeCount));
        ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::DrawSolidsAndBlended(const std::vector<MeshDraw>& opaque,
                                         const std::vector<MeshDraw>& blended,
                                         std::size_t cubeCount, const SceneFrame& scene) {
    glEnable(GL_DEPTH_TEST);
    // Equal depths pass too, unlike in the shadow pass, so a surface drawn again at the same depth
    // is kept.
    glDepthFunc(GL_LEQUAL);
    // Meshes wind counter-clockwise seen from outside in the left-handed world; through the
    // camera's mirror-free projection that is clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    // Solids come first and fill the depth buffer. The rims follow, so the meshes already drawn
    // hide all but their edges. Blended meshes come last, since they mix with the colours already
    // there.
    DrawMeshes(opaque, false, scene);
    DrawCubes(cubeCount, scene);
    DrawOutlines(opaque, scene);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that the target stays opaque: a source alpha of 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour's factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawMeshes(blended, true, scene);
    // Blending is left on for the particles and billboards that follow, and culling goes off for
    // them, so their winding does not matter.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

// Sets what the two lit programs share. glUniform writes to the program in use, so the caller must
// have called Use on the same one; the view projection is left to the caller.
void SceneRenderer::SetLightUniforms(const GlProgram& program, const SceneFrame& scene) {
    const SunLight& light = scene.light;
    const PictureLook& look = scene.look;
    glUniform3fv(program.Uniform("uEye"), 1, glm::value_ptr(scene.eye));
    glUniform3f(program.Uniform("uFogColour"), look.horizon.r, look.horizon.g, look.horizon.b);
    // Keeps the end of the haze at least 0.01 past its start, so the range between them is not
    // zero: 40 and 40 go up as 40 and 40.01.
    glUniform3f(program.Uniform("uFog"), look.fogStart,
                std::max(look.fogEnd, look.fogStart + 0.01f), look.fogHeight);
    glUniform1f(program.Uniform("uExposure"), look.exposure);
    glUniform1f(program.Uniform("uSaturation"), look.saturation);
    glUniform3fv(program.Uniform("uShadowTint"), 1, glm::value_ptr(look.shadowTint));
    glUniform3fv(program.Uniform("uLightDirection"), 1, glm::value_ptr(light.direction));
    glUniform3fv(program.Uniform("uLightColour"), 1, glm::value_ptr(light.colour));
    glUniform3fv(program.Uniform("uAmbient"), 1, glm::value_ptr(light.ambient));
    glUniform3fv(program.Uniform("uGround"), 1, glm::value_ptr(light.ground));
    glUniformMatrix4fv(program.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(light.viewProjection));
    // Without a shadow map the shaders are told so by a 0, and unit 1 is bound to no texture.
    glUniform1f(program.Uniform("uShadows"), shadowTexture != 0 ? 1.0f : 0.0f);
    glUniform1f(program.Uniform("uShadowTexel"),
                def.shadowMapSize > 0 ? 1.0f / static_cast<float>(def.shadowMapSize) : 0.0f);
    // The shadow map keeps to unit 1. Unit 0 is made active again because the billboards bind
    // their pictures there.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glUniform1i(program.Uniform("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::DrawMeshes(const std::vector<MeshDraw>& draws, bool blended,
                               const SceneFrame& scene) {
    if (draws.empty()) return;
    litProgram.Use();
    SetLightUniforms(litProgram, scene);
    glUniformMatrix4fv(litProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(scene.viewProjection));
    const GLint modelAt = litProgram.Uniform("uModel"), colourAt = litProgram.Uniform("uColour"),
                emissiveAt = litProgram.Uniform("uEmissive"), flatAt = litProgram.Uniform("uFlat");
    // Blended meshes do not write depth, so a nearer one cannot hide another drawn after it. The
    // mask is put back at the end.
    glDepthMask(blended ? GL_FALSE : GL_TRUE);
    for (const MeshDraw& d : draws) {
        const MeshDrawItem& item = *d.item;
        // A mirrored placement turns the triangles' winding round.
        glFrontFace(glm::determinant(engine::Mat3(item.model)) < 0.0f ? GL_CCW : GL_CW);
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniform4f(colourAt, item.colour.r, item.colour.g, item.colour.b, item.colour.a);
        glUniform3fv(emissiveAt, 1, glm::value_ptr(item.emissive));
        glUniform1f(flatAt, item.flat ? 1.0f : 0.0f);
        glBindVertexArray(d.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        ++stats.meshes;
    }
    // The cubes and later passes count on clockwise fronts, and the last mesh may have been a
    // mirrored one.
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawOutlines(const std::vector<MeshDraw>& draws, const SceneFrame& scene) {
    // The rim: each outlined mesh's back faces, its box grown by a few hundredths of a unit on
    // every side (more far away, so the rim keeps about a pixel), behind the mesh itself.
    bool begun = false;
    for (const MeshDraw& d : draws) {
        const MeshDrawItem& item = *d.item;
        if (!item.outline) continue;
        // The program and culling are set at the first outlined mesh, so a frame without any
        // changes no state.
        if (!begun) {
            outlineProgram.Use();
            glUniformMatrix4fv(outlineProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                               glm::value_ptr(scene.viewProjection));
            glUniform4f(outlineProgram.Uniform("uColour"), 0.07f, 0.06f, 0.09f, 1.0f);
            // Culling the front faces leaves the far side of the grown mesh, which shows past the
            // mesh's edge and nowhere in front of it.
            glCullFace(GL_FRONT);
            begun = true;
        }
        const float width = std::max(0.018f, -item.depth * 0.0024f);
        const Vec3 size = d.mesh->boundsMax - d.mesh->boundsMin;
        const Vec3 centre = (d.mesh->boundsMax + d.mesh->boundsMin) * 0.5f;
        Vec3 grow(1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            // The box's size along this axis in the world: the mesh's own size times the length of
            // the matrix column, which is the scale.
            const float worldSize = size[axis] * glm::length(Vec3(item.model[axis]));
            // Adds `width` on both sides whatever the mesh's size: a world size of 1 and a width
            // of 0.018 give a factor of 1.036. An axis with next to no thickness keeps its factor
            // of 1, as the division would blow up.
            if (worldSize > 1e-4f) grow[axis] = 1.0f + 2.0f * width / worldSize;
        }
        // Scales about the centre of the box and not the mesh's origin; otherwise a mesh lying off
        // its origin would have its rim shifted to one side.
        const Mat4 model = item.model * glm::translate(Mat4(1.0f), centre) *
                           glm::scale(Mat4(1.0f), grow) * glm::translate(Mat4(1.0f), -centre);
        glFrontFace(glm::determinant(engine::Mat3(item.model)) < 0.0f ? GL_CCW : GL_CW);
        glUniformMatrix4fv(outlineProgram.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
        glBindVertexArray(d.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    // Puts back what the first outlined mesh and any mirrored one changed, as the blended meshes
    // are drawn next with back faces culled.
    if (begun) {
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
    }
}

// Draws all cubes in one call. UploadCubes must have put at least this many instances into the
// buffer in this frame. Depth, culling and clockwise fronts are taken as DrawSolidsAndBlended set
// them.
void SceneRenderer::DrawCubes(std::size_t cubeCount, const SceneFrame& scene) {
    if (cubeCount == 0) return;
    litInstancedProgram.Use();
    SetLightUniforms(litInstancedProgram, scene);
    glUniformMatrix4fv(litInstancedProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(scene.viewProjection));
    glUniform3f(litInstancedProgram.Uniform("uEmissive"), 0.0f, 0.0f, 0.0f);
    glUniform1f(litInstancedProgram.Uniform("uFlat"), 0.0f);
    glBindVertexArray(cubeVertexArray);
    glDrawElementsInstanced(GL_TRIANGLES, cubeIndexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(cubeCount));
    ++stats.drawCalls;
}

// Builds the squares of all particles on the CPU and draws them in one call, in the order of the
// list; they are not sorted by depth.
void SceneRenderer::DrawParticles(const SceneFrame& scene) {
    if (scene.particles.empty()) return;
    const auto [right, up] = CameraRightAndUp(scene.view);
    std::vector<QuadVertex> quads;
    quads.reserve(scene.particles.size() * 6);
    for (const ParticleDrawItem& p : scene.particles)
        PushQuad(quads, p.centre, right * p.halfSize, up * p.halfSize, p.colour);
    particleProgram.Use();
    glUniformMatrix4fv(particleProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(scene.viewProjection));
    glBindVertexArray(quadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    // New storage for each frame's squares, so the driver need not wait for a draw that still
    // reads the old ones.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)),
                 quads.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    ++stats.drawCalls;
    stats.particles = static_cast<int>(scene.particles.size());
}

// One draw per picture, since each may have a texture of its own and the far to near order of the
// list must hold for blending.
void SceneRenderer::DrawBillboards(const SceneFrame& scene, TextureCache& textures) {
    if (scene.billboards.empty()) return;
    const auto [right, up] = CameraRightAndUp(scene.view);
    billboardProgram.Use();
    glUniformMatrix4fv(billboardProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(scene.viewProjection));
    glUniform1i(billboardProgram.Uniform("uPicture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    std::vector<QuadVertex> quad;
    for (const BillboardDrawItem& b : scene.billboards) {
        const GLuint picture = b.sprite != nullptr ? textures.Sprite(b.sprite->file) : 0;
        // An image without a sprite, or whose texture comes back as 0, is drawn with the mask of
        // its shape instead.
        glBindTexture(GL_TEXTURE_2D, picture != 0 ? picture : textures.ShapeMask(b.shape));
        quad.clear();
        PushQuad(quad, b.centre, right * b.halfSize.x, up * b.halfSize.y, b.colour);
        // Replaces the single quad in the shared buffer; the draws already issued keep the data
        // they were given.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.size() * sizeof(QuadVertex)),
                     quad.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quad.size()));
        ++stats.drawCalls;
        ++stats.billboards;
    }
}

} // namespace render
