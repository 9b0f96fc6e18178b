// Box-box contact: the separating-axis test over the 15 candidate axes, then either clipping of
// the incident face against the reference face's side planes or one edge-edge point.

#include "engine/entities/physics/box_collision.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

namespace engine::debris {
namespace {

constexpr float ParallelEpsilon = 1e-5f; // below this an edge cross product is degenerate

enum class AxisKind { FaceA, FaceB, Edge };

struct AxisResult {
    AxisKind kind = AxisKind::FaceA;
    float separation = -std::numeric_limits<float>::max();
    int indexA = 0;     // face axis of a, or a's edge direction
    int indexB = 0;     // face axis of b, or b's edge direction
    glm::vec3 normal{}; // world, from a to b
};

// The three best axes of the separating-axis test, one per kind.
struct SatResult {
    AxisResult faceA, faceB, edge;
};

// The frame of b in a's: rotation, its absolute values (padded against parallel edges), and
// b's centre.
struct RelativeFrame {
    float r[3][3];
    float absR[3][3];
    float t[3];
};

// One edge-edge axis a_I x b_J, written in a's frame (component I is 0). Indices are template
// arguments so the nine axes unroll into straight-line code on registers. Returns false when
// the axis separates the boxes by more than `margin`; keeps the best axis in bestSeparation
// with what is needed to rebuild its normal once at the end.
template <int I, int J>
inline bool EdgeAxis(const RelativeFrame& f, const glm::vec3& ea, const glm::vec3& eb, float margin,
                     float& bestSeparation, int& bestI, int& bestJ, float& bestInvLength,
                     bool& bestNegative) noexcept {
    constexpr int I1 = (I + 1) % 3;
    constexpr int I2 = (I + 2) % 3;
    constexpr int J1 = (J + 1) % 3;
    constexpr int J2 = (J + 2) % 3;
    const float lengthSq = f.r[I1][J] * f.r[I1][J] + f.r[I2][J] * f.r[I2][J];
    if (lengthSq < ParallelEpsilon) return true;
    const float ra = ea[I1] * f.absR[I2][J] + ea[I2] * f.absR[I1][J];
    const float rb = eb[J1] * f.absR[I][J2] + eb[J2] * f.absR[I][J1];
    const float dist = f.t[I2] * f.r[I1][J] - f.t[I1] * f.r[I2][J];
    const float invLength = 1.0f / std::sqrt(lengthSq);
    const float s = (std::fabs(dist) - (ra + rb)) * invLength;
    if (s > margin) return false;
    if (s > bestSeparation) {
        bestSeparation = s;
        bestI = I;
        bestJ = J;
        bestInvLength = invLength;
        bestNegative = dist < 0;
    }
    return true;
}

// The separating-axis test over the 15 candidate axes. Returns false as soon as one axis
// separates the boxes by more than `margin`.
bool RunSat(const OrientedBox& a, const OrientedBox& b, float margin, SatResult& sat) noexcept {
    RelativeFrame f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            f.r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            f.absR[i][j] = std::fabs(f.r[i][j]) + 1e-6f;
        }
    }
    const glm::vec3 d = b.centre - a.centre;
    for (int i = 0; i < 3; ++i)
        f.t[i] = glm::dot(d, a.axes[i]);
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;

    int faceA = 0;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * f.absR[i][0] + eb[1] * f.absR[i][1] + eb[2] * f.absR[i][2];
        const float s = std::fabs(f.t[i]) - (ea[i] + rb);
        if (s > margin) return false;
        if (s > sat.faceA.separation) {
            sat.faceA.separation = s;
            faceA = i;
        }
    }
    int faceB = 0;
    float tFaceB = 0;
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * f.absR[0][j] + ea[1] * f.absR[1][j] + ea[2] * f.absR[2][j];
        const float tj = f.t[0] * f.r[0][j] + f.t[1] * f.r[1][j] + f.t[2] * f.r[2][j];
        const float s = std::fabs(tj) - (ra + eb[j]);
        if (s > margin) return false;
        if (s > sat.faceB.separation) {
            sat.faceB.separation = s;
            faceB = j;
            tFaceB = tj;
        }
    }
    float edge = -std::numeric_limits<float>::max();
    int edgeI = -1;
    int edgeJ = 0;
    float edgeInvLength = 0;
    bool edgeNegative = false;
    const bool apart =
        !EdgeAxis<0, 0>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative) ||
        !EdgeAxis<0, 1>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative) ||
        !EdgeAxis<0, 2>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative) ||
        !EdgeAxis<1, 0>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative) ||
        !EdgeAxis<1, 1>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative) ||
        !EdgeAxis<1, 2>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative) ||
        !EdgeAxis<2, 0>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative) ||
        !EdgeAxis<2, 1>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative) ||
        !EdgeAxis<2, 2>(f, ea, eb, margin, edge, edgeI, edgeJ, edgeInvLength, edgeNegative);
    if (apart) return false;

    sat.faceA.kind = AxisKind::FaceA;
    sat.faceA.indexA = faceA;
    sat.faceA.normal = f.t[faceA] >= 0 ? a.axes[faceA] : -a.axes[faceA];
    sat.faceB.kind = AxisKind::FaceB;
    sat.faceB.indexB = faceB;
    sat.faceB.normal = tFaceB >= 0 ? b.axes[faceB] : -b.axes[faceB];
    if (edgeI >= 0) {
        const int i1 = (edgeI + 1) % 3;
        const int i2 = (edgeI + 2) % 3;
        glm::vec3 local{0.0f};
        local[i1] = -f.r[i2][edgeJ] * edgeInvLength;
        local[i2] = f.r[i1][edgeJ] * edgeInvLength;
        const glm::vec3 n = a.axes * local;
        sat.edge = {AxisKind::Edge, edge, edgeI, edgeJ, edgeNegative ? -n : n};
    }
    return true;
}

struct ClipVertex {
    float x, y, z; // on the reference face's side axes; z is the separation
};

constexpr int MaxClipVertices = 8; // a quad clipped by four planes gains at most one per plane

// Sutherland-Hodgman against one side: keeps the part where sign * coordinate <= limit. The
// same test decides "inside" for keeping a vertex and for cutting an edge; were they to differ
// at a vertex exactly on the plane, the vertex would be emitted twice and the polygon grow.
int ClipSide(const ClipVertex* in, int count, ClipVertex* out, int coordinate, float sign,
             float limit) noexcept {
    int outCount = 0;
    for (int k = 0; k < count && outCount < MaxClipVertices; ++k) {
        const ClipVertex& p = in[k];
        const ClipVertex& q = in[k + 1 < count ? k + 1 : 0];
        const float dp = sign * (coordinate == 0 ? p.x : p.y) - limit;
        const float dq = sign * (coordinate == 0 ? q.x : q.y) - limit;
        const bool pInside = dp <= 0;
        const bool qInside = dq <= 0;
        if (pInside) out[outCount++] = p;
        if (pInside != qInside && outCount < MaxClipVertices) {
            const float f = dp / (dp - dq); // dp and dq differ in sign, so dp != dq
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
    for (int k = 0; k < keptCount; ++k)
        points[k] = kept[k];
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
        incident.centre +
        incident.axes[incidentAxis] * (facing * incident.halfExtents[incidentAxis]);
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

} // namespace

bool CollideBoxes(const OrientedBox& a, const OrientedBox& b, float margin, float featureTolerance,
                  BoxManifold& out, bool cornersOfA) noexcept {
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
    if (!RunSat(a, b, std::numeric_limits<float>::max(), sat)) return 0; // unreachable
    float s = sat.faceA.separation;
    if (sat.faceB.separation > s) s = sat.faceB.separation;
    if (sat.edge.separation > s) s = sat.edge.separation;
    return s;
}

} // namespace engine::debris
