#pragma once
// Clips as authored data. A keyed clip moves named bones (child objects of the controller's
// object) through keys of position, rotation, scale or alpha; a locomotion clip is the
// procedural idle/walk cycle of the box-part rig, blended by a float parameter. Both may carry
// events: at a clip time they call a named operation of a behaviour on the controller's object.
//
// Values are relative to the bone's rest placement, taken when the controller first poses it:
// a position key adds to the rest position, a rotation key (Euler degrees) turns from the rest
// rotation, a scale key multiplies the rest scale. Alpha is absolute (canvas group, else image).

#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"

#include <array>
#include <string>
#include <vector>

namespace engine {

enum class TrackProperty : std::uint8_t { Position, Rotation, Scale, Alpha };

constexpr auto EnumNames(TrackProperty) {
    using P = TrackProperty;
    return std::array{EnumName<P>{P::Position, "Position"}, EnumName<P>{P::Rotation, "Rotation"},
                      EnumName<P>{P::Scale, "Scale"}, EnumName<P>{P::Alpha, "Alpha"}};
}

enum class ClipKind : std::uint8_t { Keyed, Locomotion };

constexpr auto EnumNames(ClipKind) {
    return std::array{EnumName<ClipKind>{ClipKind::Keyed, "Keyed"},
                      EnumName<ClipKind>{ClipKind::Locomotion, "Locomotion"}};
}

struct ClipKey {
    float time = 0.0f;  ///< seconds from the clip's start
    Vec3 value{0.0f};   ///< position offset, Euler degrees or scale factors
    float alpha = 1.0f; ///< for alpha tracks

    void Fields(FieldVisitor& v) {
        v.Field("time", time);
        v.Field("value", value);
        v.Field("alpha", alpha);
    }
};

struct ClipTrack {
    std::string bone; ///< path of child names under the controller's object; empty: the object
    TrackProperty property = TrackProperty::Rotation;
    bool smooth = false;       ///< ease in and out between keys instead of a straight line
    std::vector<ClipKey> keys; ///< in time order

    void Fields(FieldVisitor& v) {
        v.Field("bone", bone);
        v.Field("property", property);
        v.Field("smooth", smooth);
        v.Field("keys", keys);
    }
};

struct ClipEvent {
    float time = 0.0f;     ///< seconds; the clip's length means its last frame
    std::string operation; ///< name of the operation called on the object's behaviours

    void Fields(FieldVisitor& v) {
        v.Field("time", time);
        v.Field("operation", operation);
    }
};

/// The procedural walk of the box-part rig: arms and legs swing about their x axis in opposite
/// pairs, head and body bob. Below `walkAt` the clip blends from the idle sway to the walk.
struct LocomotionSettings {
    std::string blendParameter = "speed"; ///< float parameter that drives the blend
    float walkAt = 0.5f; ///< parameter value of the full walk; above it the cycle quickens
    float idleCycleSeconds = 3.0f;
    float walkCycleSeconds = 0.8f; ///< one full stride (left and right step)
    float idleArmDegrees = 3.0f;
    float armSwingDegrees = 35.0f;
    float legSwingDegrees = 30.0f;
    float idleBob = 0.01f;       ///< units of up-down breathing of the body
    float walkBob = 0.05f;       ///< units the body rises at each step
    float headNodDegrees = 4.0f; ///< forward nod of the head at each step
    std::string leftArm = "LeftArm", rightArm = "RightArm", leftLeg = "LeftLeg",
                rightLeg = "RightLeg";
    std::string head = "Head", body = "Body"; ///< bones that are absent are skipped

    void Fields(FieldVisitor& v) {
        v.Field("blendParameter", blendParameter);
        v.Field("walkAt", walkAt);
        v.Field("idleCycleSeconds", idleCycleSeconds);
        v.Field("walkCycleSeconds", walkCycleSeconds);
        v.Field("idleArmDegrees", idleArmDegrees);
        v.Field("armSwingDegrees", armSwingDegrees);
        v.Field("legSwingDegrees", legSwingDegrees);
        v.Field("idleBob", idleBob);
        v.Field("walkBob", walkBob);
        v.Field("headNodDegrees", headNodDegrees);
        v.Field("leftArm", leftArm);
        v.Field("rightArm", rightArm);
        v.Field("leftLeg", leftLeg);
        v.Field("rightLeg", rightLeg);
        v.Field("head", head);
        v.Field("body", body);
    }
};

struct AnimationClip {
    std::string name;
    ClipKind kind = ClipKind::Keyed;
    float length = 1.0f; ///< seconds; keyed clips hold their last keys after it unless looping
    bool loop = false;
    std::vector<ClipTrack> tracks; ///< keyed clips
    LocomotionSettings locomotion; ///< locomotion clips
    std::vector<ClipEvent> events;

    void Fields(FieldVisitor& v) {
        v.Field("name", name);
        v.Field("kind", kind);
        v.Field("length", length);
        v.Field("loop", loop);
        v.Field("tracks", tracks);
        v.Field("locomotion", locomotion);
        v.Field("events", events);
    }
};

} // namespace engine
