// The route check: scene files read as plain JSON (templates expanded from the folder), world
// transforms worked out along the tree, each route segment swept at the character's feet and
// head against every static collider of its pattern.
#include "app/route_check.h"

#include "engine/assets/animation_curve.h"
#include "engine/math/math.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace app {
namespace {

using engine::Mat4;
using engine::Vec3;
using Json = nlohmann::json;

// LegMeets hands this to both tests. A sphere grows by it in every direction, a box only along the
// horizontal share of its axes.
constexpr float CharacterRadius = 0.3f;         // about the characters' capsules
// LegMeets sweeps a leg once per height. A step from the floor up to 0.2 is passed over, since
// even the feet line runs above it at 0.25 and boxes are not grown upwards.
constexpr float SweptHeights[] = {0.25f, 1.6f}; // feet and head, above the route's points
// A flight is curved, so LegMeets cuts it into this many straight pieces of equal route fraction.
// A walk is already straight and needs one piece.
constexpr int FlightSamples = 48;
// A behaviour of one of these types marks its object as a character, and CollectColliders then
// drops the object with its whole subtree. The transparent comparator allows lookups without
// building a string.
const std::set<std::string, std::less<>> CharacterTypes = {"Enemy", "Hostage", "Player"};

// At returns a reference, so the null it answers with must outlive each call. It is shared by
// every failed lookup.
const Json NullJson;

/// The member `key` of `object`, or null when `object` is not an object or has no such member:
/// the check reads whatever it is given and never throws.
const Json& At(const Json& object, std::string_view key) {
    if (!object.is_object()) return NullJson;
    const auto found = object.find(key);
    return found == object.end() ? NullJson : *found;
}
// A member of the wrong type counts as missing, here and in the two readers below: a number under
// `key` gives `otherwise`, not its digits.
std::string TextAt(const Json& object, std::string_view key, const std::string& otherwise = {}) {
    const Json& v = At(object, key);
    return v.is_string() ? v.get<std::string>() : otherwise;
}
bool FlagAt(const Json& object, std::string_view key, bool otherwise) {
    const Json& v = At(object, key);
    return v.is_boolean() ? v.get<bool>() : otherwise;
}
float NumberAt(const Json& object, std::string_view key, float otherwise) {
    const Json& v = At(object, key);
    return v.is_number() ? v.get<float>() : otherwise;
}

// Empty both when the file cannot be opened and when it is not JSON, so callers need a single
// test.
std::optional<Json> ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The last argument turns exceptions off. A syntax error then comes back as a discarded value,
    // which the next line looks for.
    Json parsed = Json::parse(in, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// All or nothing: [1, 2] and [1, "2", 3] both give `otherwise` whole, never a vector mixed from
// the file and the fallback.
Vec3 Vec3Of(const Json& value, const Vec3& otherwise) {
    if (!value.is_array() || value.size() != 3) return otherwise;
    for (const Json& part : value)
        if (!part.is_number()) return otherwise;
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

/// A static collider as the routes meet it: a box (or a sphere's radius) in its object's space.
struct Collider {
    // Stays the identity until AddObject has gone through the object's behaviours, then takes the
    // object's world transform.
    Mat4 localToWorld{1.0f};
    Vec3 centre{0.0f};
    Vec3 size{1.0f};      // a box's; unused for a sphere
    float radius = -1.0f; // a sphere's; negative for a box
    // File, pointer and name only serve the error message and its place; the geometry tests do not
    // read them.
    std::string file;
    std::string pointer;
    std::string name;
};

/// One object of a scene, its template expanded: what the check needs of it.
struct Node {
    std::string id;
    std::string name;
    Mat4 localToWorld{1.0f};
    // Both flags are handed down from the parent in AddObject, so a node can be judged without
    // looking back up the tree.
    bool dynamic = false;   // it or a parent has a rigid body
    bool character = false; // it or a parent is a character
    std::vector<Collider> colliders;
    // Indices into SceneReader::nodes. That vector grows while the tree is read, so pointers to
    // its elements would not stay valid.
    std::vector<int> children;
};

// Flattens a scene's object tree into `nodes`. The constructor first indexes the template files by
// name, then Read walks the objects depth first through AddObject, which lays each placement over
// its template and works out world transforms on the way down.
class SceneReader {
public:
    explicit SceneReader(const std::filesystem::path& folder) {
        // With the error code, a folder that cannot be walked ends the loop instead of throwing;
        // the templates found until then are kept.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string file = it->path().filename().string();
            const std::string suffix = ".template.json";
            // A template is known by its file name alone: "props/Crate.template.json" becomes
            // "Crate", whatever folder holds it. The strict comparison leaves out a file named
            // just ".template.json", which would have an empty name.
            if (file.size() > suffix.size() &&
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
                templates[file.substr(0, file.size() - suffix.size())] = it->path();
        }
    }

    /// Reads `objects` of a scene file into nodes; returns the roots.
    std::vector<int> Read(const Json& objects, const std::string& file) {
        std::vector<int> roots;
        if (!objects.is_array()) return roots;
        // An entry that is no object gives -1 and no root, yet the pointer keeps the entry's own
        // position: after a skipped entry 0 the next is still "/objects/1".
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const int root = AddObject(objects[i], Mat4(1.0f), false, false, false, file,
                                       "/objects/" + std::to_string(i), 0);
            if (root >= 0) roots.push_back(root);
        }
        return roots;
    }

    // Filled by Read in depth-first order, a parent before its children.
    std::vector<Node> nodes;
    // Objects written in the scene file itself, by id. Objects from inside a template are left
    // out, as two placements of it would bring the same ids. If an id occurs twice, the one read
    // later stands.
    std::map<std::string, int, std::less<>> byId;

private:
    // Parses each template once and caches the outcome, failures included, so a broken file is not
    // read again at every placement. The pointer returned leads into the cache. AddObject holds it
    // while nested templates are loaded, which works because inserting into a std::map leaves its
    // other elements in place.
    const Json* Template(const std::string& name) {
        auto cached = parsedTemplates.find(name);
        if (cached == parsedTemplates.end()) {
            const auto path = templates.find(name);
            std::optional<Json> parsed;
            if (path != templates.end()) parsed = ReadJson(path->second);
            cached = parsedTemplates.emplace(name, std::move(parsed)).first;
        }
        const std::optional<Json>& file = cached->second;
        if (!file) return nullptr;
        const Json& objects = At(*file, "objects");
        // Only the first object of a template file counts as the template; one without objects is
        // treated like a missing file.
        if (!objects.is_array() || objects.empty()) return nullptr;
        return &objects[0];
    }

    // The placement's member replaces the template's and is not added to it: a placement at [1, 0,
    // 0] of a template at [0, 0, 5] stands at [1, 0, 0]. A placement's malformed member gives the
    // default, since only a missing or null one falls through to the template.
    static Mat4 LocalTransform(const Json& object, const Json* base) {
        auto member = [&](const char* key, const Vec3& otherwise) {
            if (!At(object, key).is_null()) return Vec3Of(At(object, key), otherwise);
            if (base != nullptr && !At(*base, key).is_null())
                return Vec3Of(At(*base, key), otherwise);
            return otherwise;
        };
        const Vec3 position = member("position", Vec3(0.0f));
        const Vec3 rotation = member("rotation", Vec3(0.0f));
        const Vec3 scale = member("scale", Vec3(1.0f));
        // Read from the right: scale first, then rotation, then translation. In another order the
        // position would be scaled or turned as well.
        return glm::translate(Mat4(1.0f), position) *
               glm::mat4_cast(engine::EulerDegrees(rotation)) * glm::scale(Mat4(1.0f), scale);
    }

    /// The collider fields of `behaviour`, with a placement's overrides for it laid over.
    static Json FieldsOf(const Json& behaviour, const Json* overrides, bool onTemplateRoot) {
        // A copy, because the behaviour may belong to the cached template, which other placements
        // share.
        Json fields =
            At(behaviour, "fields").is_object() ? At(behaviour, "fields") : Json::object();
        if (overrides == nullptr) return fields;
        // Overrides may be keyed by the behaviour's id or, on the template's root, by its type.
        // The type comes second, so where both set the same member its value stands.
        for (const std::string& key :
             {TextAt(behaviour, "id"),
              onTemplateRoot ? TextAt(behaviour, "type") : std::string()}) {
            const Json& change = key.empty() ? NullJson : At(*overrides, key);
            if (!change.is_object()) continue;
            // Replaces member by member: an override of just "size" keeps the template's "center"
            // and "radius".
            for (const auto& [member, value] : change.items())
                fields[member] = value;
        }
        return fields;
    }

    /// `ownMembers`: the behaviours are written in the scene file, so each is reported at its own
    /// member; else (a template's) at the placement that brought them, `pointer`.
    void AddBehaviours(const Json& behaviours, const Json* overrides, bool onTemplateRoot,
                       bool ownMembers, Node& node, const std::string& file,
                       const std::string& pointer) {
        if (!behaviours.is_array()) return;
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            const Json& behaviour = behaviours[i];
            if (!behaviour.is_object()) continue;
            const std::string type = TextAt(behaviour, "type");
            // Set before the collider filter below and read only once the whole list is done, so a
            // rigid body counts even when it comes after the colliders in the list.
            if (type == "RigidBody") node.dynamic = true;
            if (CharacterTypes.count(type) != 0) node.character = true;
            if (type != "BoxCollider" && type != "SphereCollider") continue;
            if (!FlagAt(behaviour, "enabled", true)) continue;
            const Json fields = FieldsOf(behaviour, overrides, onTemplateRoot);
            // Tested on the merged fields, so a placement can turn a template's solid collider
            // into a trigger or back.
            if (FlagAt(fields, "isTrigger", false)) continue;
            Collider collider;
            collider.centre = Vec3Of(At(fields, "center"), Vec3(0.0f));
            if (type == "BoxCollider") {
                collider.size = Vec3Of(At(fields, "size"), Vec3(1.0f));
            } else {
                collider.radius = NumberAt(fields, "radius", 0.5f);
            }
            // For a template's collider too this is the scene file, to match the pointer, which
            // then names the placement.
            collider.file = file;
            collider.pointer = ownMembers ? pointer + "/behaviours/" + std::to_string(i) : pointer;
            node.colliders.push_back(collider);
        }
    }

    /// `inTemplate`: the object comes from a template file, so its ids are the template's own
    /// and what it holds is reported at the placement, `pointer`.
    int AddObject(const Json& object, const Mat4& parent, bool dynamic, bool character,
                  bool inTemplate, const std::string& file, const std::string& pointer, int depth) {
        // The depth limit ends the recursion of a template that places itself among its own
        // children. Roots start at 0, so objects down to depth 64 are read.
        if (!object.is_object() || depth > 64) return -1;
        const Json* base = nullptr;
        if (At(object, "template").is_string()) base = Template(TextAt(object, "template"));
        // Inactive objects count too: the lands are authored inactive and shown at set-up.
        const int index = static_cast<int>(nodes.size());
        // Takes the node's place before its children are added, so that byId and the parent's list
        // can use the index at once. The node is built in a local variable because the recursion
        // below may reallocate `nodes`, and is moved into its place at the end.
        nodes.emplace_back();
        Node node;
        node.id = TextAt(object, "id");
        node.name =
            TextAt(object, "name", base != nullptr ? TextAt(*base, "name", "Object") : "Object");
        // Parent first, then local: the same matrix goes to the children as their parent, so each
        // level is multiplied in once.
        node.localToWorld = parent * LocalTransform(object, base);
        node.dynamic = dynamic;
        node.character = character;
        const Json* overrides =
            At(object, "overrides").is_object() ? &At(object, "overrides") : nullptr;
        // The overrides go to the template's root behaviours only. The object's own behaviours,
        // added next, already hold their final values.
        if (base != nullptr)
            AddBehaviours(At(*base, "behaviours"), overrides, true, false, node, file, pointer);
        AddBehaviours(At(object, "behaviours"), nullptr, false, !inTemplate, node, file, pointer);
        // Waits until both lists of behaviours are in, so template and own colliders alike get the
        // placement's transform and name.
        for (Collider& c : node.colliders) {
            c.localToWorld = node.localToWorld;
            c.name = node.name;
        }
        if (!node.id.empty() && !inTemplate) byId[node.id] = index;
        std::vector<int> children;
        // Must run after the behaviours are read: a rigid body or character found on this node has
        // to reach its children through the flags passed on here.
        auto addChildren = [&](const Json& list, bool fromTemplate) {
            if (!list.is_array()) return;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string at =
                    fromTemplate ? pointer : pointer + "/children/" + std::to_string(i);
                const int child = AddObject(list[i], node.localToWorld, node.dynamic,
                                            node.character, fromTemplate, file, at, depth + 1);
                if (child >= 0) children.push_back(child);
            }
        };
        if (base != nullptr) addChildren(At(*base, "children"), true);
        addChildren(At(object, "children"), inTemplate);
        node.children = std::move(children);
        nodes[static_cast<std::size_t>(index)] = std::move(node);
        return index;
    }

    std::map<std::string, std::filesystem::path, std::less<>> templates;
    // An empty optional records a template that was looked for and could not be read.
    std::map<std::string, std::optional<Json>, std::less<>> parsedTemplates;
};

/// A leg of a route: a straight walk, or a flight raised by a height curve.
struct Leg {
    Vec3 from{0.0f}, to{0.0f};
    // Unset for a walk. Its presence alone makes LegMeets treat the leg as a flight, even if the
    // curve has no keys.
    std::optional<engine::AnimationCurve> height; // a flight
    std::string what;                             // "walk from Stop 0 to Move 0a"
};

// Empty only when there is no "keys" array. A key's missing or non-numeric member reads as 0, and
// the key is still added.
std::optional<engine::AnimationCurve> CurveOf(const Json& value) {
    if (!At(value, "keys").is_array()) return std::nullopt;
    std::vector<engine::CurveKey> keys;
    for (const Json& key : At(value, "keys")) {
        engine::CurveKey k;
        k.time = NumberAt(key, "time", 0.0f);
        k.value = NumberAt(key, "value", 0.0f);
        k.inTangent = NumberAt(key, "inTangent", 0.0f);
        k.outTangent = NumberAt(key, "outTangent", 0.0f);
        keys.push_back(k);
    }
    return engine::AnimationCurve(std::move(keys));
}

/// Where the segment a–b, swept by `radius`, meets the box: the slab test in the box's space.
bool SegmentMeetsBox(const Vec3& a, const Vec3& b, const Collider& box, float radius) {
    // Both ends go into the box's space, where its sides are aligned with the axes. The transform
    // is affine, so a fraction along the segment means the same point in either space.
    const Mat4 toLocal = glm::inverse(box.localToWorld);
    const Vec3 p = Vec3(toLocal * engine::Vec4(a, 1.0f));
    const Vec3 q = Vec3(toLocal * engine::Vec4(b, 1.0f));
    // The sweep's radius in the box's space, axis by axis (scales may differ per axis), and
    // sideways only: the character stands on floors, it does not sink its radius into them.
    Vec3 grow(0.0f);
    // A box upright and scaled by 2 has the x column (2, 0, 0): length 2, sideways 1, so grow is
    // 0.3 * 1 / 2 = 0.15 in its own units, 0.3 in the world. Its y column (0, 2, 0) has no
    // horizontal part and grows by 0.
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3 world = Vec3(box.localToWorld[axis]);
        const float scale = glm::length(world);
        // An axis scaled to nothing would divide by zero below; it keeps a growth of 0.
        if (scale < 1e-6f) continue;
        const float sideways = glm::length(engine::Vec2(world.x, world.z)) / scale;
        grow[axis] = radius * sideways / scale;
    }
    const Vec3 low = box.centre - box.size * 0.5f - grow;
    const Vec3 high = box.centre + box.size * 0.5f + grow;
    // The stretch of the segment, as fractions, that lies within all slabs so far. With low -0.8
    // and high 0.8, a segment from x = -2 to 2 enters at 1.2 / 4 = 0.3 and leaves at 2.8 / 4 =
    // 0.7.
    float enter = 0.0f, leave = 1.0f;
    const Vec3 d = q - p;
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of faces, there is nothing to divide by: the segment lies between
        // them all along or not at all. Running exactly along a face does not count as meeting.
        if (std::abs(d[axis]) < 1e-7f) {
            if (p[axis] <= low[axis] || p[axis] >= high[axis]) return false;
            continue;
        }
        float t0 = (low[axis] - p[axis]) / d[axis];
        float t1 = (high[axis] - p[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Equality is a miss too, so a segment that only touches a corner or ends on a face does
        // not count.
        if (enter >= leave) return false;
    }
    return true;
}

bool SegmentMeetsSphere(const Vec3& a, const Vec3& b, const Collider& sphere, float radius) {
    const Vec3 centre = Vec3(sphere.localToWorld * engine::Vec4(sphere.centre, 1.0f));
    const Mat4& m = sphere.localToWorld;
    // A sphere stays a sphere here: under uneven scales the largest axis sets its radius, so
    // scales (1, 2, 1) double it.
    const float scale =
        std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    const Vec3 d = b - a;
    const float length2 = glm::dot(d, d);
    // The point of the segment nearest the centre, as a fraction held to its two ends. A segment
    // of no length uses its start, which avoids dividing by zero.
    const float t =
        length2 > 0.0f ? std::clamp(glm::dot(centre - a, d) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(a + d * t, centre) < sphere.radius * scale + radius;
}

// Stops at the first piece and height that meet, so a leg gives at most one hit per collider
// however often it crosses it.
bool LegMeets(const Leg& leg, const Collider& collider) {
    const int pieces = leg.height ? FlightSamples : 1;
    auto at = [&leg](float t) {
        Vec3 p = engine::Lerp(leg.from, leg.to, t);
        // The curve is stretched over the whole leg and raises the straight line between the ends.
        // With a last key at time 2, the middle of the leg reads the curve at 1.
        if (leg.height) p.y += leg.height->Evaluate(t * std::max(leg.height->LastKeyTime(), 0.0f));
        return p;
    };
    for (int i = 0; i < pieces; ++i) {
        const Vec3 a = at(static_cast<float>(i) / pieces);
        const Vec3 b = at(static_cast<float>(i + 1) / pieces);
        for (float up : SweptHeights) {
            const Vec3 lift(0.0f, up, 0.0f);
            // The sign of the radius tells the two shapes apart, as AddBehaviours leaves it at -1
            // for a box.
            const bool meets =
                collider.radius < 0.0f
                    ? SegmentMeetsBox(a + lift, b + lift, collider, CharacterRadius)
                    : SegmentMeetsSphere(a + lift, b + lift, collider, CharacterRadius);
            if (meets) return true;
        }
    }
    return false;
}

/// The static colliders at and under `index`, leaving out the subtrees in `skip`.
void CollectColliders(const SceneReader& scene, int index, std::vector<Collider>& out,
                      const std::set<int>* skip = nullptr) {
    // A skipped node takes its whole subtree with it. CheckScene passes the lands here when it
    // gathers the shared colliders, and no set when it gathers one land.
    if (skip != nullptr && skip->count(index) != 0) return;
    const Node& node = scene.nodes[static_cast<std::size_t>(index)];
    // A character ends the descent. A dynamic node only withholds its own colliders, and its
    // descendants carry the flag too.
    if (node.character) return;
    if (!node.dynamic) out.insert(out.end(), node.colliders.begin(), node.colliders.end());
    for (int child : node.children)
        CollectColliders(scene, child, out, skip);
}

// Turns one pattern into legs. The constructor follows the route with a current point `at`, adding
// a leg and moving on at each place it can resolve; a place it cannot resolve is left out, and the
// next leg starts from the last one reached.
class PatternRoutes {
public:
    PatternRoutes(const SceneReader& scene, const Json& pattern) : scene(scene) {
        const Json& waves = At(pattern, "levelIterations");
        auto start = Place(At(pattern, "startPosition"));
        // Without a start or a list of waves there are no legs at all, the evacuation's included.
        if (!start || !waves.is_array()) return;
        Point at = *start;
        for (std::size_t w = 0; w < waves.size(); ++w) {
            const Json& wave = waves[w];
            if (!wave.is_object()) continue;
            if (auto stop = Place(At(wave, "reachPlayerPosition"))) {
                Walk(at, *stop);
                at = *stop;
            }
            const Json& moves = At(wave, "movePoints");
            if (moves.is_array()) {
                for (const Json& move : moves) {
                    if (auto point = Place(move)) {
                        Walk(at, *point);
                        at = *point;
                    }
                }
            }
            // The flight leads to the next wave's stop and moves `at` there. When the loop reaches
            // that wave, its walk to the same stop has no length, and Walk drops it.
            if (FlagAt(wave, "flyToNextMovePoint", false) && w + 1 < waves.size() &&
                waves[w + 1].is_object()) {
                if (auto next = Place(At(waves[w + 1], "reachPlayerPosition"))) {
                    legs.push_back(
                        {at.position, next->position,
                         CurveOf(At(wave, "flyYCurve")).value_or(engine::AnimationCurve()),
                         "flight from " + at.name + " to " + next->name});
                    at = *next;
                }
            }
        }
        if (auto evacuation = Place(At(pattern, "evacuationPoint"))) Walk(at, *evacuation);
        const Json& zone = At(pattern, "evacuationZone");
        if (!zone.is_object()) return;
        auto from = Place(At(zone, "startEvacPos"));
        auto walkTo = Place(At(zone, "moveEvacPos"));
        auto end = Place(At(zone, "endEvacPos"));
        if (from && walkTo) {
            legs.push_back({from->position, walkTo->position, std::nullopt,
                            "hostages' walk from " + from->name + " to " + walkTo->name});
        }
        // Separate from the walk above: a zone without a start still has its flight checked.
        if (walkTo && end) {
            legs.push_back({walkTo->position, end->position,
                            CurveOf(At(zone, "curve")).value_or(engine::AnimationCurve()),
                            "hostages' flight from " + walkTo->name + " to " + end->name});
        }
    }

    std::vector<Leg> legs;

private:
    struct Point {
        Vec3 position;
        std::string name;
    };

    // Resolves an id to a world position, the translation column of the node's matrix. Only ids in
    // byId resolve, so a place inside a template gives nothing.
    std::optional<Point> Place(const Json& reference) const {
        if (!reference.is_string()) return std::nullopt;
        const auto found = scene.byId.find(reference.get<std::string>());
        if (found == scene.byId.end()) return std::nullopt;
        const Node& node = scene.nodes[static_cast<std::size_t>(found->second)];
        return Point{Vec3(node.localToWorld[3]), node.name};
    }

    void Walk(const Point& from, const Point& to) {
        // Points that coincide make no leg, as after a flight that already ended at the wave's
        // stop.
        if (glm::distance(from.position, to.position) < 1e-4f) return;
        legs.push_back({from.position, to.position, std::nullopt,
                        "walk from " + from.name + " to " + to.name});
    }

    // A reference, so the reader must outlive this object; the legs hold copies of their own.
    const SceneReader& scene;
};

void CheckScene(const std::filesystem::path& folder, const std::string& file,
                engine::ContentErrors& errors) {
    const std::optional<Json> parsed = ReadJson(folder / file);
    if (!parsed || !parsed->is_object()) return;
    SceneReader scene(folder);
    const std::vector<int> roots = scene.Read(parsed->value("objects", Json()), file);

    // Colliders outside every land stay whichever pattern is played.
    std::set<int> lands;
    std::vector<const Json*> patterns;
    // Keeps the list alive to the end of the function; `patterns` holds pointers into it.
    const Json& objects = parsed->value("objects", Json::array());
    for (const Json& object : objects) {
        if (!object.is_object()) continue;
        // A missing member reads as null, which iterates like an empty list.
        for (const Json& behaviour : At(object, "behaviours")) {
            if (TextAt(behaviour, "type") != "LevelController") continue;
            const Json& levels = At(At(behaviour, "fields"), "levels");
            if (!levels.is_array()) continue;
            for (const Json& pattern : levels) {
                if (!pattern.is_object()) continue;
                patterns.push_back(&pattern);
                const Json& land = At(pattern, "levelLand");
                if (land.is_string()) {
                    const auto found = scene.byId.find(land.get<std::string>());
                    if (found != scene.byId.end()) lands.insert(found->second);
                }
            }
        }
    }
    std::vector<Collider> shared;
    for (int root : roots)
        CollectColliders(scene, root, shared, &lands);

    for (std::size_t p = 0; p < patterns.size(); ++p) {
        const Json& pattern = *patterns[p];
        // Each pattern starts from a fresh copy of the shared colliders and adds its own land, so
        // no other pattern's land leaks in.
        std::vector<Collider> colliders = shared;
        const Json& land = At(pattern, "levelLand");
        if (land.is_string()) {
            const auto found = scene.byId.find(land.get<std::string>());
            if (found != scene.byId.end()) CollectColliders(scene, found->second, colliders);
        }
        const PatternRoutes routes(scene, pattern);
        // One error for each pair of leg and collider that meet: a walk through two walls gives
        // two.
        for (const Leg& leg : routes.legs) {
            for (const Collider& collider : colliders) {
                if (!LegMeets(leg, collider)) continue;
                std::ostringstream message;
                message << "level pattern " << p << ": the " << leg.what
                        << " passes through the static collider of '" << collider.name
                        << "'; move the route or the collider";
                errors.push_back({collider.file, collider.pointer, message.str()});
            }
        }
    }
}

} // namespace

// An unreadable build list gives no errors, and entries that are not text are passed over. The
// errors of all scenes gather in one list, in build order.
engine::ContentErrors CheckLevelRoutes(const std::filesystem::path& folder) {
    engine::ContentErrors errors;
    const std::optional<Json> build = ReadJson(folder / "build.json");
    if (!build || !At(*build, "scenes").is_array()) return errors;
    for (const Json& scene : At(*build, "scenes")) {
        if (scene.is_string()) CheckScene(folder, scene.get<std::string>(), errors);
    }
    return errors;
}

} // namespace app
