// Box-box contact: the separating-axis test over the 15 candidate axes, then either clipping of
// the incident face against the reference face's side planes or one edge-edge point.

#include "engine/entities/physics/box_collision.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

namespace engine::debris {
namespace {

constexpr float ParallelEpsilon = 1e-5f;  // below this an edge cross product is degenerate

enum class AxisKind { FaceA, FaceB, Edge };

struct AxisResult {
    AxisKind kind = AxisKind::FaceA;
    float separation = -std::numeric_limits<float>::max();
    int indexA = 0;     // face axis of a, or a's edge direction
    int indexB = 0;     // face axis of b, or b's edge direction
    glm::vec3 normal{}; // world, from a to b
};

// The three best axes of the separating-axis test, one per kind. Returns false as soon as one
// axis separates the boxes by more than `margin`.
struct SatResult {
    AxisResult faceA, faceB, edge;
};

bool RunSat(const OrientedBox& a, const OrientedBox& b, float margin, SatResult& sat) noexcept {
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
        }
    }
    const glm::vec3 d = b.centre - a.centre;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;

    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        const float s = std::fabs(t[i]) - (ea[i] + rb);
        if (s > margin) return false;
        if (s > sat.faceA.separation) {
            sat.faceA = {AxisKind::FaceA, s, i, 0, t[i] >= 0 ? a.axes[i] : -a.axes[i]};
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        const float s = std::fabs(tj) - (ra + eb[j]);
        if (s > margin) return false;
        if (s > sat.faceB.separation) {
            sat.faceB = {AxisKind::FaceB, s, 0, j, tj >= 0 ? b.axes[j] : -b.axes[j]};
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            // Axis a_i x b_j, written in a's frame: component i is 0.
            const float lengthSq = r[i1][j] * r[i1][j] + r[i2][j] * r[i2][j];
            if (lengthSq < ParallelEpsilon) continue;
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const float invLength = 1.0f / std::sqrt(lengthSq);
            const float s = (std::fabs(dist) - (ra + rb)) * invLength;
            if (s > margin) return false;
            if (s > sat.edge.separation) {
                glm::vec3 local{0.0f};
                local[i1] = -r[i2][j] * invLength;
                local[i2] = r[i1][j] * invLength;
                glm::vec3 n = a.axes * local;
                if (dist < 0) n = -n;
                sat.edge = {AxisKind::Edge, s, i, j, n};
            }
        }
    }
    return true;
}

struct ClipVertex {
    float x, y, z;  // on the reference face's side axes; z is the separation
};

constexpr int MaxClipVertices = 8;  // a quad clipped by four planes gains at most one per plane

// Sutherland-Hodgman against one side: keeps the part where sign * coordinate <= limit. The
// same test decides "inside" for keeping a vertex and for cutting an edge; were they to differ
// at a vertex exactly on the plane, the vertex would be emitted twice and the polygon grow.
int ClipSide(const ClipVertex* in, int count, ClipVertex* out, int coordinate, float sign,
             float limit) noexcept {
    int outCount = 0;
    for (int k = 0; k < count && outCount < MaxClipVertices; ++k) {
        const ClipVertex& p = in[k];
        const ClipVertex& q = in[(k + 1) % count];
        const float dp = sign * (coordinate == 0 ? p.x : p.y) - limit;
        const float dq = sign * (coordinate == 0 ? q.x : q.y) - limit;
        const bool pInside = dp <= 0;
        const bool qInside = dq <= 0;
        if (pInside) out[outCount++] = p;
        if (pInside != qInside && outCount < MaxClipVertices) {
            const float f = dp / (dp - dq);  // dp and dq differ in sign, so dp != dq
            out[outCount++] = {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), p.z + f * (q.z - p.z)};
        }
    }
    return outCount;
}

float Cross2(const ClipVertex& o, const ClipVertex& p, const ClipVertex& q) noexcept {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
}

// Keeps four of up to eight clipped points: the deepest, the one farthest from it, and the two
// that span the largest area on either side of that line — the support a resting box needs.
int ReducePoints(ClipVertex* points, int count) noexcept {
    if (count <= BoxManifold::MaxPoints) return count;
    int deepest = 0;
    for (int k = 1; k < count; ++k) {
        if (points[k].z < points[deepest].z) deepest = k;
    }
    int farthest = deepest == 0 ? 1 : 0;
    float best = -1;
    for (int k = 0; k < count; ++k) {
        const float dx = points[k].x - points[deepest].x;
        const float dy = points[k].y - points[deepest].y;
        if (dx * dx + dy * dy > best) {
            best = dx * dx + dy * dy;
            farthest = k;
        }
    }
    int left = -1;
    int right = -1;
    float maxArea = 0;
    float minArea = 0;
    for (int k = 0; k < count; ++k) {
        const float area = Cross2(points[deepest], points[farthest], points[k]);
        if (area > maxArea) {
            maxArea = area;
            left = k;
        }
        if (area < minArea) {
            minArea = area;
            right = k;
        }
    }
    ClipVertex kept[BoxManifold::MaxPoints];
    int keptCount = 0;
    kept[keptCount++] = points[deepest];
    kept[keptCount++] = points[farthest];
    if (left >= 0) kept[keptCount++] = points[left];
    if (right >= 0) kept[keptCount++] = points[right];
    for (int k = 0; k < keptCount; ++k) points[k] = kept[k];
    return keptCount;
}

// Writes the kept points, given on the reference face's axes, into the manifold.
bool FinishFaceContact(ClipVertex* points, int count, const glm::vec3& referenceCentre,
                       const glm::vec3& u, const glm::vec3& v, const glm::vec3& referenceNormal,
                       float margin, bool flipNormal, BoxManifold& out) noexcept {
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        if (points[k].z <= margin) points[kept++] = points[k];
    }
    if (kept == 0) return false;
    kept = ReducePoints(points, kept);

    out.normal = flipNormal ? -referenceNormal : referenceNormal;
    out.pointCount = kept;
    for (int k = 0; k < kept; ++k) {
        const ClipVertex& c = points[k];
        out.points[k].point = referenceCentre + u * c.x + v * c.y + referenceNormal * (0.5f * c.z);
        out.points[k].separation = c.z;
    }
    return true;
}

// Every corner of the incident box that lies over the reference face.
bool CornerContact(const OrientedBox& reference, int axis, const glm::vec3& referenceNormal,
                   const OrientedBox& incident, float margin, bool flipNormal,
                   BoxManifold& out) noexcept {
    const int k1 = (axis + 1) % 3;
    const int k2 = (axis + 2) % 3;
    const glm::vec3 u = reference.axes[k1];
    const glm::vec3 v = reference.axes[k2];
    const glm::vec3 referenceCentre =
        reference.centre + referenceNormal * reference.halfExtents[axis];
    const float ex = reference.halfExtents[k1];
    const float ey = reference.halfExtents[k2];
    ClipVertex points[8];
    int count = 0;
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec3 p = incident.centre;
        for (int j = 0; j < 3; ++j) {
            const float sign = (corner >> j) & 1 ? 1.0f : -1.0f;
            p += incident.axes[j] * (sign * incident.halfExtents[j]);
        }
        const glm::vec3 rel = p - referenceCentre;
        const ClipVertex c{glm::dot(rel, u), glm::dot(rel, v), glm::dot(rel, referenceNormal)};
        if (std::fabs(c.x) <= ex && std::fabs(c.y) <= ey) points[count++] = c;
    }
    return FinishFaceContact(points, count, referenceCentre, u, v, referenceNormal, margin,
                             flipNormal, out);
}

bool FaceContact(const OrientedBox& reference, int axis, const glm::vec3& referenceNormal,
                 const OrientedBox& incident, float margin, bool flipNormal,
                 BoxManifold& out) noexcept {
    // The incident face is the one most opposed to the reference normal.
    int incidentAxis = 0;
    float bestDot = -1;
    for (int j = 0; j < 3; ++j) {
        const float dotJ = std::fabs(glm::dot(incident.axes[j], referenceNormal));
        if (dotJ > bestDot) {
            bestDot = dotJ;
            incidentAxis = j;
        }
    }
    const float facing = glm::dot(incident.axes[incidentAxis], referenceNormal) > 0 ? -1.0f : 1.0f;
    const int j1 = (incidentAxis + 1) % 3;
    const int j2 = (incidentAxis + 2) % 3;
    const glm::vec3 faceCentre =
        incident.centre + incident.axes[incidentAxis] * (facing * incident.halfExtents[incidentAxis]);
    const glm::vec3 edge1 = incident.axes[j1] * incident.halfExtents[j1];
    const glm::vec3 edge2 = incident.axes[j2] * incident.halfExtents[j2];
    const glm::vec3 corners[4] = {faceCentre + edge1 + edge2, faceCentre - edge1 + edge2,
                                  faceCentre - edge1 - edge2, faceCentre + edge1 - edge2};

    const int k1 = (axis + 1) % 3;
    const int k2 = (axis + 2) % 3;
    const glm::vec3 u = reference.axes[k1];
    const glm::vec3 v = reference.axes[k2];
    const glm::vec3 referenceCentre =
        reference.centre + referenceNormal * reference.halfExtents[axis];

    ClipVertex bufferA[MaxClipVertices];
    ClipVertex bufferB[MaxClipVertices];
    for (int k = 0; k < 4; ++k) {
        const glm::vec3 rel = corners[k] - referenceCentre;
        bufferA[k] = {glm::dot(rel, u), glm::dot(rel, v), glm::dot(rel, referenceNormal)};
    }
    const float ex = reference.halfExtents[k1];
    const float ey = reference.halfExtents[k2];
    int count = ClipSide(bufferA, 4, bufferB, 0, 1.0f, ex);
    count = ClipSide(bufferB, count, bufferA, 0, -1.0f, ex);
    count = ClipSide(bufferA, count, bufferB, 1, 1.0f, ey);
    count = ClipSide(bufferB, count, bufferA, 1, -1.0f, ey);

    return FinishFaceContact(bufferA, count, referenceCentre, u, v, referenceNormal, margin,
                             flipNormal, out);
}

void EdgeContact(const OrientedBox& a, const OrientedBox& b, const AxisResult& axis,
                 BoxManifold& out) noexcept {
    const glm::vec3& n = axis.normal;
    // The edge of each box that lies farthest along the normal towards the other box.
    glm::vec3 pa = a.centre;
    glm::vec3 pb = b.centre;
    for (int k = 0; k < 3; ++k) {
        if (k != axis.indexA) {
            pa += a.axes[k] * (glm::dot(a.axes[k], n) > 0 ? a.halfExtents[k] : -a.halfExtents[k]);
        }
        if (k != axis.indexB) {
            pb += b.axes[k] * (glm::dot(b.axes[k], n) > 0 ? -b.halfExtents[k] : b.halfExtents[k]);
        }
    }
    const glm::vec3 da = a.axes[axis.indexA];
    const glm::vec3 db = b.axes[axis.indexB];
    const glm::vec3 w = pa - pb;
    const float dd = glm::dot(da, db);
    const float wa = glm::dot(da, w);
    const float wb = glm::dot(db, w);
    const float denom = 1.0f - dd * dd;
    float s = 0;
    float t = 0;
    if (denom > ParallelEpsilon) {
        s = (dd * wb - wa) / denom;
        t = (wb - dd * wa) / denom;
    }
    const float ea = a.halfExtents[axis.indexA];
    const float eb = b.halfExtents[axis.indexB];
    s = s < -ea ? -ea : (s > ea ? ea : s);
    t = t < -eb ? -eb : (t > eb ? eb : t);
    const glm::vec3 onA = pa + da * s;
    const glm::vec3 onB = pb + db * t;
    out.normal = n;
    out.pointCount = 1;
    out.points[0].point = 0.5f * (onA + onB);
    out.points[0].separation = axis.separation;
}

}  // namespace

bool CollideBoxes(const OrientedBox& a, const OrientedBox& b, float margin,
                  float featureTolerance, BoxManifold& out, bool cornersOfA) noexcept {
    SatResult sat;
    if (!RunSat(a, b, margin, sat)) return false;

    const bool useFaceB = sat.faceB.separation > sat.faceA.separation + featureTolerance;
    const AxisResult& face = useFaceB ? sat.faceB : sat.faceA;
    if (sat.edge.separation > face.separation + featureTolerance) {
        EdgeContact(a, b, sat.edge, out);
        return true;
    }
    if (useFaceB) {
        // b's face is the reference; its normal points from b towards a.
        if (cornersOfA && CornerContact(b, face.indexB, -face.normal, a, margin, true, out)) {
            return true;
        }
        return FaceContact(b, face.indexB, -face.normal, a, margin, true, out);
    }
    return FaceContact(a, face.indexA, face.normal, b, margin, false, out);
}

float BoxSeparation(const OrientedBox& a, const OrientedBox& b) noexcept {
    SatResult sat;
    if (!RunSat(a, b, std::numeric_limits<float>::max(), sat)) return 0;  // unreachable
    float s = sat.faceA.separation;
    if (sat.faceB.separation > s) s = sat.faceB.separation;
    if (sat.edge.separation > s) s = sat.edge.separation;
    return s;
}

}  // namespace engine::debris
