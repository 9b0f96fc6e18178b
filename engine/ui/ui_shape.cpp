// Coverage of the procedural shapes: unions of circles, boxes, triangles and rings.
#include "engine/ui/ui_shape.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool InBox(Vec2 p, Vec2 min, Vec2 max) noexcept {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}
bool InCircle(Vec2 p, Vec2 centre, float radius) noexcept {
    return glm::dot(p - centre, p - centre) <= radius * radius;
}
bool InRing(Vec2 p, Vec2 centre, float inner, float outer) noexcept {
    const float d = glm::length(p - centre);
    return d >= inner && d <= outer;
}
float Cross2(Vec2 a, Vec2 b) noexcept {
    return a.x * b.y - a.y * b.x;
}
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) noexcept {
    const float d1 = Cross2(b - a, p - a), d2 = Cross2(c - b, p - b), d3 = Cross2(a - c, p - c);
    const bool hasNeg = d1 < 0 || d2 < 0 || d3<0, hasPos = d1> 0 || d2 > 0 || d3 > 0;
    return !(hasNeg && hasPos);
}
/// Distance from p to the segment a-b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) noexcept {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

bool RoundedBox(Vec2 p) noexcept {
    constexpr float r = 0.2f;
    const Vec2 inner = glm::clamp(p, Vec2(r), Vec2(1.0f - r));
    return InBox(p, Vec2(0), Vec2(1)) && glm::dot(p - inner, p - inner) <= r * r;
}

bool Speaker(Vec2 p) noexcept {
    // the box and cone of the speaker on the left, two sound arcs on the right
    if (InBox(p, {0.1f, 0.38f}, {0.28f, 0.62f})) return true;
    if (InTriangle(p, {0.2f, 0.5f}, {0.5f, 0.15f}, {0.5f, 0.85f}) && p.x >= 0.2f) return true;
    const Vec2 centre{0.5f, 0.5f};
    if (p.x > 0.56f && std::abs(p.y - 0.5f) < (p.x - 0.5f) * 1.2f) {
        return InRing(p, centre, 0.13f, 0.19f) || InRing(p, centre, 0.27f, 0.33f);
    }
    return false;
}

bool Vibration(Vec2 p) noexcept {
    // a phone body with two short wave marks on each side
    if (InBox(p, {0.35f, 0.15f}, {0.65f, 0.85f}) && !InBox(p, {0.4f, 0.25f}, {0.6f, 0.78f}))
        return true;
    for (float side : {-1.0f, 1.0f}) {
        for (float x : {0.25f, 0.13f}) {
            const float cx = 0.5f + side * (0.5f - x);
            if (SegmentDistance(p, {cx, 0.35f}, {cx, 0.65f}) < 0.03f) return true;
        }
    }
    return false;
}

bool Note(Vec2 p) noexcept {
    // two note heads joined by stems and a beam
    if (InCircle(p, {0.3f, 0.22f}, 0.11f) || InCircle(p, {0.72f, 0.3f}, 0.11f)) return true;
    if (InBox(p, {0.37f, 0.22f}, {0.43f, 0.82f}) || InBox(p, {0.79f, 0.3f}, {0.85f, 0.9f}))
        return true;
    return InTriangle(p, {0.37f, 0.82f}, {0.85f, 0.9f}, {0.85f, 0.78f}) ||
           InTriangle(p, {0.37f, 0.82f}, {0.37f, 0.7f}, {0.85f, 0.78f});
}

bool Skull(Vec2 p) noexcept {
    // a round cranium over a jaw, with two eye holes, a nose and gaps between the teeth
    const bool head = InCircle(p, {0.5f, 0.6f}, 0.36f) || InBox(p, {0.3f, 0.1f}, {0.7f, 0.42f});
    if (!head) return false;
    if (InCircle(p, {0.35f, 0.56f}, 0.1f) || InCircle(p, {0.65f, 0.56f}, 0.1f)) return false;
    if (InTriangle(p, {0.5f, 0.46f}, {0.44f, 0.34f}, {0.56f, 0.34f})) return false;
    for (float x : {0.43f, 0.57f})
        if (std::abs(p.x - x) < 0.025f && p.y < 0.24f) return false;
    return true;
}

bool Finger(Vec2 p) noexcept {
    // the index finger up, the other fingers curled into the palm, the thumb to the left
    if (SegmentDistance(p, {0.38f, 0.5f}, {0.38f, 0.915f}) < 0.085f) return true;
    for (float x : {0.53f, 0.66f})
        if (SegmentDistance(p, {x, 0.38f}, {x, 0.56f}) < 0.075f) return true;
    if (SegmentDistance(p, {0.3f, 0.28f}, {0.16f, 0.46f}) < 0.07f) return true;
    const Vec2 inner = glm::clamp(p, Vec2(0.4f, 0.2f), Vec2(0.62f, 0.4f));
    return glm::dot(p - inner, p - inner) <= 0.12f * 0.12f;
}

bool Gear(Vec2 p) noexcept {
    const Vec2 d = p - Vec2(0.5f);
    const float r = glm::length(d);
    if (r < 0.14f) return false;
    if (r <= 0.33f) return true;
    if (r > 0.47f) return false;
    // eight teeth, each a sector a little wider than the gaps between them
    float turn = Atan2(d.x, d.y) / 6.2831853f * 8.0f;
    turn -= std::floor(turn);
    return std::abs(turn - 0.5f) < 0.26f;
}

bool Retry(Vec2 p) noexcept {
    // a ring open at the top right, ending in an arrowhead that points round it
    const Vec2 centre{0.5f, 0.5f};
    const Vec2 d = p - centre;
    float turn = Atan2(d.x, d.y) / 6.2831853f; // clockwise from the top
    if (turn < 0.0f) turn += 1.0f;
    if (InRing(p, centre, 0.24f, 0.36f) && (turn < 0.02f || turn > 0.2f)) return true;
    return InTriangle(p, {0.62f, 0.96f}, {0.62f, 0.6f}, {0.86f, 0.78f});
}

bool Advert(Vec2 p) noexcept {
    // a screen's frame with a play mark inside
    const bool frame =
        InBox(p, {0.06f, 0.18f}, {0.94f, 0.82f}) && !InBox(p, {0.14f, 0.26f}, {0.86f, 0.74f});
    return frame || InTriangle(p, {0.4f, 0.34f}, {0.4f, 0.66f}, {0.66f, 0.5f});
}

bool Star(Vec2 p) noexcept {
    // five points round an inner pentagon, the top point straight up
    const Vec2 centre{0.5f, 0.48f};
    auto at = [&centre](float turn, float radius) {
        const float a = turn * 6.2831853f;
        return centre + Vec2(std::sin(a), std::cos(a)) * radius;
    };
    for (int k = 0; k < 5; ++k) {
        const float turn = static_cast<float>(k) / 5.0f;
        const Vec2 tip = at(turn, 0.5f), left = at(turn - 0.1f, 0.2f),
                   right = at(turn + 0.1f, 0.2f);
        if (InTriangle(p, tip, left, right) || InTriangle(p, centre, left, right)) return true;
    }
    return false;
}

bool Rays(Vec2 p) noexcept {
    // twelve wedges, each half as wide as its gap's turn, inside the inscribed circle
    const Vec2 d = p - Vec2(0.5f);
    if (glm::dot(d, d) > 0.25f || glm::dot(d, d) < 0.0025f) return false;
    float turn = Atan2(d.x, d.y) / 6.2831853f * 12.0f;
    turn -= std::floor(turn);
    return turn < 0.5f;
}

} // namespace

bool ShapeCovers(UiShape shape, Vec2 uv) noexcept {
    if (!InBox(uv, Vec2(0), Vec2(1))) return false;
    switch (shape) {
    case UiShape::None:
    case UiShape::Rectangle:
        return true;
    case UiShape::RoundedBox:
        return RoundedBox(uv);
    case UiShape::Circle:
        return InCircle(uv, Vec2(0.5f), 0.5f);
    case UiShape::Arrow:
        return InBox(uv, {0.1f, 0.4f}, {0.55f, 0.6f}) ||
               InTriangle(uv, {0.5f, 0.15f}, {0.95f, 0.5f}, {0.5f, 0.85f});
    case UiShape::Cross:
        return SegmentDistance(uv, {0.15f, 0.15f}, {0.85f, 0.85f}) < 0.1f ||
               SegmentDistance(uv, {0.15f, 0.85f}, {0.85f, 0.15f}) < 0.1f;
    case UiShape::Speaker:
        return Speaker(uv);
    case UiShape::Vibration:
        return Vibration(uv);
    case UiShape::Note:
        return Note(uv);
    case UiShape::Tick:
        return SegmentDistance(uv, {0.16f, 0.5f}, {0.4f, 0.24f}) < 0.09f ||
               SegmentDistance(uv, {0.4f, 0.24f}, {0.86f, 0.8f}) < 0.09f;
    case UiShape::Skull:
        return Skull(uv);
    case UiShape::Finger:
        return Finger(uv);
    case UiShape::Gear:
        return Gear(uv);
    case UiShape::Retry:
        return Retry(uv);
    case UiShape::Ring:
        return InRing(uv, Vec2(0.5f), 0.43f, 0.5f);
    case UiShape::Advert:
        return Advert(uv);
    case UiShape::Star:
        return Star(uv);
    case UiShape::Rays:
        return Rays(uv);
    }
    return false;
}

bool FillCovers(FillMethod method, float amount, Vec2 uv) noexcept {
    const float a = Clamp01(amount);
    switch (method) {
    case FillMethod::None:
        return true;
    case FillMethod::Horizontal:
        return uv.x <= a;
    case FillMethod::Radial: {
        if (a >= 1.0f) return true;
        const Vec2 d = uv - Vec2(0.5f);
        // clockwise angle from the top, as a fraction of a turn in [0, 1)
        float turn = Atan2(d.x, d.y) / 6.2831853f;
        if (turn < 0.0f) turn += 1.0f;
        return turn < a;
    }
    }
    return true;
}

} // namespace engine
