// The rescue helicopter's flight: in to the pad, the rope down, away with the hostages.
#include "game/level/rescue_helicopter.h"

#include "engine/assets/field_visitor.h"
#include "engine/core/engine.h"
#include "engine/render_data/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"

#include <algorithm>

namespace game {

namespace {

constexpr engine::Vec3 SideAxis{0.0f, 0.0f, 1.0f}; ///< the body pitches about it; nose along +x
constexpr engine::Vec3 NoseAxis{1.0f, 0.0f, 0.0f};
constexpr float PitchPerSpeed = 1.1f;     ///< degrees of tilt per unit per second along the nose
constexpr float MaxPitch = 14.0f;         ///< degrees
constexpr float RopeClearance = 0.05f;    ///< the rope's foot stops this far above the pad
constexpr float BobHeight = 0.06f;        ///< units, while hovering
constexpr float BobRate = 4.4f;           ///< radians per second
constexpr float DipStiffness = 40.0f;     ///< the cabin's spring back after a hostage boards, 1/s²
constexpr float DipDamping = 7.0f;        ///< 1/s
constexpr float DipKick = 1.1f;           ///< units per second downward when a hostage boards
constexpr float LeaveAcceleration = 9.0f; ///< units per second², along the nose
constexpr float LeaveClimbRate = 1.5f;    ///< units per second upward from the start ...
constexpr float LeaveClimbShare = 0.3f;   ///< ... plus this share of the speed along the nose
constexpr float ReelFactor = 1.5f;        ///< the rope comes up this much faster than it went down
constexpr float TurnBackSeconds = 1.6f;   ///< to swing back to its placed heading when leaving
constexpr float RopeDropShare = 0.7f; ///< share of the flight in after which the rope is let down

[[nodiscard]] float SmoothStep(float s) noexcept {
    s = engine::Clamp01(s);
    return s * s * (3.0f - 2.0f * s);
}

} // namespace

void RescueHelicopter::CallIn(const engine::Vec3& padPoint) {
    if (phase != Phase::Waiting) return;
    pad = padPoint;
    phase = Phase::Coming;
    clock = 0.0f;
}

bool RescueHelicopter::RopeIsDown() const noexcept {
    return phase == Phase::Hovering && ropeLength >= hoverHeight + ropeTop - RopeClearance - 1e-3f;
}

engine::Vec3 RescueHelicopter::RopeFoot() const {
    const engine::Vec3 at = rope ? rope->LocalPosition() : engine::Vec3(0.0f);
    return Object().TransformPoint({at.x, ropeTop - ropeLength, at.z});
}

engine::Vec3 RescueHelicopter::RopeHold() const {
    const engine::Vec3 at = rope ? rope->LocalPosition() : engine::Vec3(0.0f);
    return Object().TransformPoint({at.x, ropeTop, at.z});
}

void RescueHelicopter::TakeAboard() {
    aboard += 1;
    dipSpeed -= DipKick;
    if (engine::ParticleSystem* flash = boardFlash.Get()) {
        flash->Object().SetPosition(RopeHold());
        flash->Play();
    }
}

void RescueHelicopter::FlyOff() {
    if (phase == Phase::Leaving || phase == Phase::Gone) return;
    phase = Phase::Leaving;
    leaveFrom = Object().Position();
    clock = 0.0f;
    leaveSpeedNow = 0.0f;
    leaveYaw = yaw;
    if (engine::ParticleSystem* dust = downwash.Get()) dust->Stop();
}

void RescueHelicopter::StartStep() {
    home = Object().Position();
    homeRotation = Object().Rotation();
    ropeLength = RopeUp;
    ShowRope();
}

void RescueHelicopter::FrameStep() {
    const float dt = GetTime().DeltaTime();
    if (dt <= 0.0f) return;
    switch (phase) {
    case Phase::Waiting:
    case Phase::Gone:
        return;
    case Phase::Coming:
        Come(dt);
        break;
    case Phase::Hovering:
        Hover(dt);
        break;
    case Phase::Leaving:
        Leave(dt);
        break;
    }
    ShowRope();
}

void RescueHelicopter::Come(float dt) {
    clock += dt;
    const float share = comeSeconds > 0.0f ? clock / comeSeconds : 1.0f;
    const engine::Vec3 hover = pad + engine::Vec3(0.0f, hoverHeight, 0.0f);
    // Smooth-step in and out: the speed is the step's slope, the tilt follows the speed.
    const float s = engine::Clamp01(share);
    const float slope = comeSeconds > 0.0f ? 6.0f * s * (1.0f - s) / comeSeconds : 0.0f;
    const engine::Vec3 velocity = (hover - home) * slope;
    const float alongNose = glm::dot(velocity, Object().Rotation() * NoseAxis);
    yaw = hoverTurn * SmoothStep(share);
    Pose(engine::Lerp(home, hover, SmoothStep(share)),
         std::clamp(alongNose * PitchPerSpeed, -MaxPitch, MaxPitch));
    // The rope starts down while it slows over the pad.
    if (share >= RopeDropShare) LetRopeDown(dt);
    if (share >= 1.0f) {
        phase = Phase::Hovering;
        clock = 0.0f;
        if (engine::ParticleSystem* dust = downwash.Get()) dust->Play();
    }
}

void RescueHelicopter::Hover(float dt) {
    clock += dt;
    LetRopeDown(dt);
    dipSpeed += (-DipStiffness * dip - DipDamping * dipSpeed) * dt;
    dip += dipSpeed * dt;
    const float bob = BobHeight * engine::Sin(BobRate * clock);
    Pose(pad + engine::Vec3(0.0f, hoverHeight + bob + dip, 0.0f), 0.0f);
    if (engine::ParticleSystem* dust = downwash.Get()) {
        const engine::Vec3 above = Object().Position();
        dust->Object().SetPosition({above.x, pad.y + 0.1f, above.z});
    }
}

void RescueHelicopter::LetRopeDown(float dt) {
    ropeLength =
        engine::MoveTowards(ropeLength, hoverHeight + ropeTop - RopeClearance, ropeSpeed * dt);
}

void RescueHelicopter::Leave(float dt) {
    clock += dt;
    ropeLength = engine::MoveTowards(ropeLength, RopeUp, ReelFactor * ropeSpeed * dt);
    leaveSpeedNow = engine::MoveTowards(leaveSpeedNow, leaveSpeed, LeaveAcceleration * dt);
    // It swings back to the heading it was placed with as it speeds up, and flies where its
    // nose points.
    yaw = leaveYaw * (1.0f - SmoothStep(clock / TurnBackSeconds));
    engine::Vec3 nose = homeRotation * engine::AngleAxis(yaw, engine::WorldUp) * NoseAxis;
    nose.y = 0.0f;
    nose = engine::NormalizedOrZero(nose);
    const engine::Vec3 step =
        nose * leaveSpeedNow +
        engine::Vec3(0.0f, LeaveClimbRate + LeaveClimbShare * leaveSpeedNow, 0.0f);
    Pose(Object().Position() + step * dt, std::min(MaxPitch, leaveSpeedNow * PitchPerSpeed));
    if (glm::distance(Object().Position(), leaveFrom) >= goneDistance) {
        phase = Phase::Gone;
        Object().SetActive(false);
    }
}

void RescueHelicopter::Pose(const engine::Vec3& position, float pitchDegrees) {
    Object().SetPositionAndRotation(position, homeRotation *
                                                  engine::AngleAxis(yaw, engine::WorldUp) *
                                                  engine::AngleAxis(-pitchDegrees, SideAxis));
}

void RescueHelicopter::ShowRope() {
    engine::SceneObject* line = rope.Get();
    if (!line) return;
    const engine::Vec3 at = line->LocalPosition();
    const engine::Vec3 scale = line->LocalScale();
    line->SetLocalScale({scale.x, ropeLength, scale.z});
    line->SetLocalPosition({at.x, ropeTop - 0.5f * ropeLength, at.z});
}

void RescueHelicopter::Fields(engine::FieldVisitor& v) {
    v.Field("rope", rope);
    v.Field("downwash", downwash);
    v.Field("boardFlash", boardFlash);
    v.Field("hoverHeight", hoverHeight);
    v.Field("hoverTurn", hoverTurn);
    v.Field("ropeTop", ropeTop);
    v.Field("ropeSpeed", ropeSpeed);
    v.Field("comeSeconds", comeSeconds);
    v.Field("leaveSpeed", leaveSpeed);
    v.Field("goneDistance", goneDistance);
}

} // namespace game
