// The debris world as the game uses it: cubes dropped or blown apart over the level floor must
// come to rest without sinking, lose energy, fall asleep, pile up, and replay bit for bit.

#include "engine/entities/physics/debris_world.h"
#include "tests/engine/entities_physics/debris_test_scene.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Heap allocations so far in this process (allocation_counter.cpp).
extern std::size_t allocationCount;

namespace engine {
namespace {

using test::AddBurst;
using test::AddFloor;
using test::CubeSize;

constexpr float Frame = 1.0f / 60.0f;
// A tenth of a cube is the overlap tolerated throughout these tests, so the limit scales with the
// cubes.
constexpr float AllowedDepth = 0.1f * CubeSize;
constexpr float RestingSpeed = 0.2f; // units/s: slower cubes have come to rest (or nearly)

// Hands the rotation on as given, so callers must pass a unit quaternion; (0.9, 0.3, 0.1, 0.3)
// qualifies, as 0.81 + 0.09 + 0.01 + 0.09 = 1. Every other property of the body keeps its default.
DebrisBodyId AddCube(DebrisWorld& world, glm::vec3 position, glm::quat rotation = {1, 0, 0, 0},
                     glm::vec3 velocity = glm::vec3(0.0f), glm::vec3 spin = glm::vec3(0.0f)) {
    DebrisBodyDef def;
    def.position = position;
    def.rotation = rotation;
    def.halfExtents = glm::vec3(0.5f * CubeSize);
    def.linearVelocity = velocity;
    def.angularVelocity = spin;
    return world.AddBody(def);
}

// How far the deepest corner of any cube is below the floor's top (y = 0); negative if above.
// With `restingOnly`, cubes faster than RestingSpeed (still landing or sliding) are left out.
float FloorDepth(const DebrisWorld& world, bool restingOnly = false) {
    // Stays at this value when there is no cube or all are left out, which passes any upper limit.
    float depth = -1e9f;
    world.ForEachBody(
        [&](DebrisBodyId id, const glm::vec3& p, const glm::quat& q, const glm::vec3& e, bool) {
            if (restingOnly && glm::length(world.LinearVelocity(id)) > RestingSpeed) return;
            const glm::mat3 r = glm::mat3_cast(q);
            // The columns of r are the box's axes in world space, so this sum is how far the box
            // extends below its centre. With half extents h, a flat cube reaches h; turned 45
            // degrees about z it reaches 0.707h + 0.707h = 1.414h, so at centre height h its edge
            // is 0.414h deep.
            const float reach =
                std::abs(r[0].y) * e.x + std::abs(r[1].y) * e.y + std::abs(r[2].y) * e.z;
            depth = std::max(depth, reach - p.y);
        });
    return depth;
}

// The deepest overlap between any two cubes (0 when none overlap); with `restingOnly`, only
// between cubes slower than RestingSpeed.
float CubeDepth(const DebrisWorld& world, bool restingOnly = false) {
    // Copies the boxes out first, as the callback sees one body at a time and the test needs
    // pairs.
    std::vector<debris::OrientedBox> boxes;
    world.ForEachBody(
        [&](DebrisBodyId id, const glm::vec3& p, const glm::quat& q, const glm::vec3& e, bool) {
            if (restingOnly && glm::length(world.LinearVelocity(id)) > RestingSpeed) return;
            boxes.push_back({p, glm::mat3_cast(q), e});
        });
    float depth = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const glm::vec3 d = boxes[i].centre - boxes[j].centre;
            // Cheap rejection before the full box test. Two cubes can touch only while their
            // centres are within one full diagonal, a squared distance of 3 sizes squared; the
            // limit here is 6, so no overlapping pair is skipped. It holds only for cubes of
            // CubeSize.
            if (glm::dot(d, d) > 2 * CubeSize * CubeSize * 3) continue;
            // The separation is negative for overlapping boxes, hence the sign change; separated
            // pairs come out below zero and leave the maximum alone.
            depth = std::max(depth, -debris::BoxSeparation(boxes[i], boxes[j]));
        }
    }
    return depth;
}

// Kinetic plus gravitational energy (J) of cubes of 1 kg, with the floor's top as zero height.
double Energy(const DebrisWorld& world, const std::vector<DebrisBodyId>& ids, double g = 9.81) {
    // Sums in double, because the tests compare totals over many cubes against margins as small as
    // 1e-7.
    double energy = 0;
    for (const DebrisBodyId id : ids) {
        const glm::vec3 v = world.LinearVelocity(id);
        const glm::vec3 w = world.AngularVelocity(id);
        const glm::vec3 e = world.HalfExtents(id);
        // For a box of 1 kg the inertia about z is (x² + y²) / 3 in half extents, which for a cube
        // of half size h is 2h² / 3. Being equal on every axis, it can be used as a plain number
        // with the world-space spin, whatever the cube's rotation.
        const float inertia = (e.x * e.x + e.y * e.y) / 3.0f; // a cube: the same on every axis
        energy += 0.5 * glm::dot(v, v) + 0.5 * inertia * glm::dot(w, w) + g * world.Position(id).y;
    }
    return energy;
}

// True when any of the cube's three axes is nearly vertical, so all six faces count as flat. The
// largest |y| is the cosine of the tilt, and 0.999 allows about 2.6 degrees.
bool RestsFlat(const glm::quat& q) {
    const glm::mat3 r = glm::mat3_cast(q);
    return std::max({std::abs(r[0].y), std::abs(r[1].y), std::abs(r[2].y)}) > 0.999f;
}

// Flattens the state in the order of `ids`, so two runs compare equal only if they list their
// cubes in the same order. The comparison is stricter than one on floats: 0.0 and -0.0 differ
// here.
std::vector<std::byte> StateBytes(const DebrisWorld& world, const std::vector<DebrisBodyId>& ids) {
    std::vector<std::byte> bytes;
    // Appends value by value, not a struct of them, so no padding bytes with arbitrary contents
    // enter the comparison.
    const auto append = [&](const auto& value) {
        const auto* p = reinterpret_cast<const std::byte*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(value));
    };
    for (const DebrisBodyId id : ids) {
        append(world.Position(id));
        append(world.Rotation(id));
        append(world.LinearVelocity(id));
        append(world.AngularVelocity(id));
        append(world.IsAsleep(id));
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// dropped cubes

struct DropCase {
    std::string name;
    std::vector<DebrisBodyDef> cubes;
    bool restsFlat; // every cube ends on a face (not true of a pile, whose cubes lean)
};

// Describes a cube without needing a world, since test parameters are built before any test has
// one. Unlike AddCube it normalises, so rotations may be written down roughly.
DebrisBodyDef Cube(glm::vec3 position, glm::quat rotation = {1, 0, 0, 0},
                   glm::vec3 spin = glm::vec3(0.0f)) {
    DebrisBodyDef def;
    def.position = position;
    def.rotation = glm::normalize(rotation);
    def.halfExtents = glm::vec3(0.5f * CubeSize);
    def.angularVelocity = spin;
    return def;
}

// A grid of side³ cubes with one corner centre at (0, height, 0), growing along positive x, y and
// z. Block(3, 0.2f, 0.3f) has 27 centres, from 0 to 0.4 in x and z and from 0.3 to 0.7 in y.
std::vector<DebrisBodyDef> Block(int side, float spacing, float height) {
    std::vector<DebrisBodyDef> cubes;
    for (int y = 0; y < side; ++y) {
        for (int z = 0; z < side; ++z) {
            for (int x = 0; x < side; ++x) {
                // Not of unit length; Cube() normalises it. With w fixed at 1 the other parts
                // differ for each grid place, so no two cubes share a rotation, yet every run gets
                // the same ones.
                const glm::quat turn(1.0f, 0.3f * x - 0.2f * y, 0.25f * z, 0.1f * (x + z));
                cubes.push_back(Cube(glm::vec3(x, y, z) * spacing + glm::vec3(0, height, 0), turn));
            }
        }
    }
    return cubes;
}

class DroppedCubes : public testing::TestWithParam<DropCase> {};

TEST_P(DroppedCubes, ComeToRestFlatWithoutSinkingOrGainingEnergy) {
    DebrisWorld world;
    AddFloor(world);
    std::vector<DebrisBodyId> ids;
    for (const DebrisBodyDef& def : GetParam().cubes)
        ids.push_back(world.AddBody(def));

    // Taken before the first step, so it covers the height of the drop and any initial spin.
    const double start = Energy(world, ids);
    int step = 0;
    // At most 300 steps, which is 5 s; the loop ends early once every cube sleeps.
    for (; step < 300 && world.AwakeBodyCount() > 0; ++step) {
        world.Step(Frame);
        // Checked after each step, not just at the end, so a cube that dips too deep on landing
        // and is pushed out again still fails.
        ASSERT_LE(FloorDepth(world), AllowedDepth) << "step " << step;
        // The bound is the starting energy, not that of the step before, since falling only trades
        // height for speed. The margin of 1e-3 J absorbs rounding.
        ASSERT_LE(Energy(world, ids), start + 1e-3)
            << "more energy than dropped with, step " << step;
    }
    EXPECT_EQ(world.AwakeBodyCount(), 0u) << "still awake after " << step << " steps";
    // Says something only for the cases with several cubes; for a single one the depth is 0.
    EXPECT_LE(CubeDepth(world), AllowedDepth);
    if (GetParam().restsFlat) {
        for (const DebrisBodyId id : ids)
            EXPECT_TRUE(RestsFlat(world.Rotation(id)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedCubes,
    testing::Values(DropCase{"FlatFromOneUnit", {Cube({0, 1, 0})}, true},
                    DropCase{"NearlyOnItsEdge",
                             {Cube({0, 0.3f, 0}, glm::angleAxis(0.6f, glm::vec3(0, 0, 1)))},
                             true},
                    DropCase{"CornerFirstSpinning",
                             {Cube({0, 0.4f, 0}, glm::quat(0.88f, 0.28f, 0.2f, 0.33f), {3, -2, 5})},
                             true},
                    DropCase{"StackOfFour",
                             {Cube({0, 0.07f, 0}), Cube({0.01f, 0.2f, 0}), Cube({0, 0.33f, 0.02f}),
                              Cube({-0.015f, 0.46f, 0})},
                             true},
                    DropCase{"TumblingBlockOf27", Block(3, 0.2f, 0.3f), false}),
    [](const testing::TestParamInfo<DropCase>& info) { return info.param.name; });

TEST(DebrisWorldEnergy, KineticEnergyNeverRisesWithoutInput) {
    // No gravity: once pushed, contacts (inelastic, with friction) may only take energy away.
    DebrisWorldDef def;
    // Without gravity the energy is kinetic alone, which is why Energy is called with g = 0 below.
    def.gravity = glm::vec3(0.0f);
    DebrisWorld world(def);
    (void)world.AddStaticBox({glm::vec3(1.4f, 0, 0), glm::quat(1, 0, 0, 0), glm::vec3(0.1f, 1, 1)});
    std::vector<DebrisBodyId> ids;
    // Each grid cube is used twice: once flying along x and once at rest in its way. The flying
    // block's centres span x from 0 to 0.4 and the resting block's from 0.65 to 1.05, ahead of the
    // static box centred at 1.4.
    for (const DebrisBodyDef& cube : Block(3, 0.2f, 0.0f)) {
        DebrisBodyDef moving = cube;
        moving.linearVelocity = glm::vec3(3.0f, 0.2f, -0.1f);
        ids.push_back(world.AddBody(moving));
        DebrisBodyDef resting = cube;
        // The small shifts in y and z make the blocks meet off centre, so the impacts also set
        // cubes spinning.
        resting.position += glm::vec3(0.65f, 0.03f, 0.04f);
        ids.push_back(world.AddBody(resting));
    }
    // Only the 27 moving cubes contribute: 27 * 0.5 * (9 + 0.04 + 0.01) is about 122 J.
    const double pushed = Energy(world, ids, 0.0);
    double energy = pushed;
    for (int step = 0; step < 120; ++step) {
        world.Step(Frame);
        const double now = Energy(world, ids, 0.0);
        // Compares with the previous step, so even a brief rise is caught. The relative slack
        // covers rounding in a large sum, the absolute one takes over when the energy nears zero.
        ASSERT_LE(now, energy * (1 + 1e-5) + 1e-7) << "step " << step;
        energy = now;
    }
    // Cubes that never met would pass the loop above without proving anything; this asks for a
    // drop from about 122 J to below 98 J.
    EXPECT_LT(energy, 0.8 * pushed); // the collisions did happen
}

// ---------------------------------------------------------------------------------------------
// one burst, simulated once and examined by several tests

struct BurstRun {
    std::vector<DebrisBodyId> ids;
    // Starts at 0, so cubes hovering above the floor do not show up as a negative depth.
    float worstFloorDepth = 0; // of resting cubes (slower than RestingSpeed)
    float worstCubeDepth = 0;  // between resting cubes, sampled
    float finalFloorDepth = 0; // at rest, all cubes
    float finalCubeDepth = 0;
    double pushEnergy = 0;                // right after the push
    double mostEnergy = 0;                // the most seen afterwards
    std::vector<float> lastContactChange; // s, per cube, while it was awake
    // Time of the latest falling asleep; waking sets it back to -1.
    std::vector<float> fellAsleep;        // s, per cube; -1 while awake
    std::uint32_t awakeAtEnd = 0;
    float highestRestingCentre = 0;
    int cubesOnCubes = 0;
};

// The 6 s simulation runs once in SetUpTestSuite and leaves its measurements in `run`. The tests
// read these without changing them, so they can run in any order or alone.
class BurstOf200 : public testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new BurstRun();
        DebrisWorld world;
        AddFloor(world);
        // A fixed seed, so each run of the suite examines the same burst.
        std::uint32_t random = 0x9E3779B9u;
        run->ids = AddBurst(world, glm::vec3(0.0f), random);
        const std::size_t n = run->ids.size();
        run->lastContactChange.assign(n, 0);
        run->fellAsleep.assign(n, -1);
        // Contacts name bodies by slot index; this leads back to the cube's place in `ids`. The
        // index alone is a sufficient key because no body is removed during the run.
        std::map<std::uint32_t, std::size_t> cubeOfSlot;
        for (std::size_t i = 0; i < n; ++i)
            cubeOfSlot[run->ids[i].index] = i;
        std::vector<std::uint64_t> signature(n, 0);

        run->pushEnergy = Energy(world, run->ids); // the push is the only input
        // Counts from 1 so that t is the time at the end of the step; 360 steps make 6 s.
        for (int step = 1; step <= 360; ++step) {
            world.Step(Frame);
            const float t = step * Frame;
            run->worstFloorDepth = std::max(run->worstFloorDepth, FloorDepth(world, true));
            // CubeDepth looks at every pair, 19,900 of them for 200 cubes, so it is sampled every
            // tenth step.
            if (step % 10 == 0) {
                run->worstCubeDepth = std::max(run->worstCubeDepth, CubeDepth(world, true));
            }
            run->mostEnergy = std::max(run->mostEnergy, Energy(world, run->ids));

            // A cube's contact signature: which partners it has this step.
            std::vector<std::uint64_t> current(n, 0);
            // Each partner adds its own number to the sum, so the order in which contacts are
            // reported does not matter. A static box counts 1; a body counts its index plus 2
            // times a large odd constant. A cube on the floor has 1, and when body 5 touches it
            // too, 1 + 7 times the constant; losing that contact brings it back to 1, a second
            // change.
            world.ForEachContact([&](DebrisBodyId a, DebrisBodyId b, DebrisStaticBoxId, int) {
                const std::uint64_t partnerA =
                    b.IsNull() ? 1 : (b.index + 2) * 0x9E3779B97F4A7C15ull;
                current[cubeOfSlot[a.index]] += partnerA;
                if (!b.IsNull())
                    current[cubeOfSlot[b.index]] += (a.index + 2) * 0x9E3779B97F4A7C15ull;
            });
            for (std::size_t i = 0; i < n; ++i) {
                const bool asleep = world.IsAsleep(run->ids[i]);
                // While a cube is awake, any change of partners restarts its clock, and an earlier
                // sleep is forgotten, so only the last falling asleep is judged.
                if (!asleep) {
                    if (current[i] != signature[i]) run->lastContactChange[i] = t;
                    run->fellAsleep[i] = -1;
                } else if (run->fellAsleep[i] < 0) {
                    // Set on the first sleeping step only; later steps find it no longer negative.
                    run->fellAsleep[i] = t;
                }
                // Cleared during sleep, so a woken cube that touches anything counts as having
                // changed its contacts at that moment.
                signature[i] = asleep ? 0 : current[i];
            }
        }
        run->awakeAtEnd = world.AwakeBodyCount();
        // Now without the speed filter: at the end every cube is measured, whatever its speed.
        run->finalFloorDepth = FloorDepth(world);
        run->finalCubeDepth = CubeDepth(world);
        for (const DebrisBodyId id : run->ids) {
            const float y = world.Position(id).y;
            run->highestRestingCentre = std::max(run->highestRestingCentre, y);
            // A cube standing on the floor has its centre at most half a diagonal up, 0.866 of its
            // size, even when balanced on a corner. A centre above one full size therefore means
            // it is held up by other cubes.
            if (y > CubeSize) ++run->cubesOnCubes;
        }
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    // Static because GoogleTest builds a new fixture object for each test, while the result must
    // outlive them all.
    static inline BurstRun* run = nullptr;
};

TEST_F(BurstOf200, NoRestingCubeSinksIntoTheFloorOrAnotherCube) {
    EXPECT_LE(run->worstFloorDepth, AllowedDepth);
    EXPECT_LE(run->worstCubeDepth, AllowedDepth);
    EXPECT_LE(run->finalFloorDepth, AllowedDepth);
    EXPECT_LE(run->finalCubeDepth, AllowedDepth);
}

// The starting sum includes the cubes' height, so this bounds kinetic and potential energy
// together over all 360 steps.
TEST_F(BurstOf200, NeverHoldsMoreEnergyThanThePushGave) {
    EXPECT_LE(run->mostEnergy, run->pushEnergy + 1e-3);
}

// A cube whose partners last change at 1.0 s and which falls asleep at 2.5 s took 1.5 s and
// passes. One still awake at the end holds -1 and fails the first check in the loop.
TEST_F(BurstOf200, EveryCubeSleepsWithinTwoSecondsOfItsLastContactChange) {
    EXPECT_EQ(run->awakeAtEnd, 0u);
    for (std::size_t i = 0; i < run->ids.size(); ++i) {
        ASSERT_GE(run->fellAsleep[i], 0) << "cube " << i << " never slept";
        EXPECT_LE(run->fellAsleep[i] - run->lastContactChange[i], 2.0f) << "cube " << i;
    }
}

TEST_F(BurstOf200, SettlesIntoAHeapNotASheet) {
    // A sheet has every centre at half a cube; a heap has cubes lying on cubes, the highest
    // reaching at least two cube sizes above the floor.
    EXPECT_GE(run->highestRestingCentre + 0.5f * CubeSize, 2.0f * CubeSize - 0.01f);
    // Counts the centres above one cube size, so a single stray cube on top does not make a heap.
    EXPECT_GE(run->cubesOnCubes, 20);
}

// ---------------------------------------------------------------------------------------------
// fast cubes against a thin floor

struct FastCase {
    std::string name;
    float speed; // units/s, straight down
    glm::quat rotation;
    float frameSeconds;
};

// Covers speeds at which a cube travels as far in one frame as the floor is thick, or further,
// where looking only at overlaps after the move could miss the floor.
class FastCube : public testing::TestWithParam<FastCase> {};

TEST_P(FastCube, StopsOnAHalfUnitFloor) {
    const FastCase& c = GetParam();
    DebrisWorld world;
    AddFloor(world);
    const DebrisBodyId cube = AddCube(world, {0, 1, 0}, c.rotation, {0, -c.speed, 0});
    // Simulates about 1.5 s whatever the frame length: some 90 frames of 1/60 s or 45 of 1/30 s. A
    // cube that passed through shows up as a large depth, as FloorDepth measures from y = 0 down
    // without limit.
    for (float t = 0; t < 1.5f; t += c.frameSeconds) {
        world.Step(c.frameSeconds);
        ASSERT_LE(FloorDepth(world), AllowedDepth) << "at " << t << " s";
    }
    EXPECT_GT(world.Position(cube).y, 0.0f);
}

// Travel per frame is speed times frame time: 30 / 60 = 0.5 units for the first two, 30 / 30 = 1
// unit with long frames and 60 / 60 = 1 unit for the last.
INSTANTIATE_TEST_SUITE_P(
    Speeds, FastCube,
    testing::Values(FastCase{"Thirty", 30, {1, 0, 0, 0}, Frame},
                    FastCase{"ThirtyTilted", 30, glm::quat(0.9f, 0.3f, 0.1f, 0.3f), Frame},
                    FastCase{"ThirtyLongFrames", 30, {1, 0, 0, 0}, 2 * Frame},
                    FastCase{"Sixty", 60, {1, 0, 0, 0}, Frame}),
    [](const testing::TestParamInfo<FastCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// determinism and frame-time independence

TEST(DebrisWorldDeterminism, SameBurstGivesTheSameBytesWhateverTheFrameTime) {
    std::vector<std::byte> reference;
    // The repeated 1 runs the same setup twice, which tests plain repetition. With the split
    // variants there are five runs: two with whole frames, two with half frames and one with
    // double frames.
    for (const int framesPerStep : {1, 1, 2}) {
        for (const bool splitFrames : {false, true}) {
            // Split frames ignore framesPerStep, so this combination would only repeat an earlier
            // run.
            if (framesPerStep == 2 && splitFrames) continue;
            DebrisWorld world;
            AddFloor(world);
            std::uint32_t random = 12345;
            const std::vector<DebrisBodyId> ids = AddBurst(world, {0, 0, 0}, random);
            // 90 fixed steps, as 90 frames of 1/60 s, 180 of 1/120 s or 45 of 1/30 s.
            if (splitFrames) {
                // Two half frames must add up to one fixed step. Halving a float is exact, so
                // their sum is exactly Frame and no step slips to a later call.
                for (int i = 0; i < 180; ++i)
                    world.Step(0.5f * Frame);
            } else {
                for (int i = 0; i < 90 / framesPerStep; ++i)
                    world.Step(framesPerStep * Frame);
            }
            const std::vector<std::byte> bytes = StateBytes(world, ids);
            // The first run sets the reference; the other four are compared with it.
            if (reference.empty()) {
                reference = bytes;
            } else {
                EXPECT_TRUE(bytes == reference)
                    << "frames of " << framesPerStep << (splitFrames ? " half" : "") << " step";
            }
        }
    }
}

// Bursts landing on the sleeping heaps of earlier ones (so threads also find sleeping bodies to
// wake) give the same bytes, and report the same contacts in the same order, on any number of
// threads.
TEST(DebrisWorldDeterminism, AnyThreadCountGivesTheSameBytes) {
    struct Run {
        std::vector<std::byte> state;
        std::vector<std::uint64_t> contacts; // pairs of the last step, in reported order
        std::uint32_t woke = 0;              // sleeping bodies woken by the later bursts
    };
    // Builds a world that differs between calls only in its thread count, then plays three bursts
    // of 100 steps each, 0.4 units apart.
    const auto run = [](int threads) {
        DebrisWorldDef def;
        def.threads = threads;
        DebrisWorld world(def);
        AddFloor(world);
        std::uint32_t random = 4242;
        std::vector<DebrisBodyId> ids;
        Run result;
        for (int burst = 0; burst < 3; ++burst) {
            const std::vector<DebrisBodyId> added =
                AddBurst(world, {0.4f * static_cast<float>(burst), 0, 0}, random);
            ids.insert(ids.end(), added.begin(), added.end());
            // Notes who sleeps after the new burst is added but before it is stepped. In the first
            // round the list is empty unless cubes start asleep.
            std::vector<DebrisBodyId> asleep;
            for (const DebrisBodyId id : ids) {
                if (world.IsAsleep(id)) asleep.push_back(id);
            }
            for (int i = 0; i < 100; ++i) {
                world.Step(Frame);
                // Looks once, after 21 steps (0.35 s), and counts the noted sleepers that are
                // awake at that moment.
                if (i != 20) continue;
                for (const DebrisBodyId id : asleep)
                    result.woke += world.IsAsleep(id) ? 0 : 1;
            }
        }
        result.state = StateBytes(world, ids);
        world.ForEachContact([&](DebrisBodyId a, DebrisBodyId b, DebrisStaticBoxId s, int) {
            // Packs a pair into one number, first body in the upper 32 bits and partner in the
            // lower: bodies 3 and 7 give 3 * 2^32 + 7. Comparing the vectors then checks the
            // reported order as well as the pairs.
            result.contacts.push_back((std::uint64_t{a.index} << 32) |
                                      (b.IsNull() ? s.index : b.index));
        });
        return result;
    };
    const Run inline_ = run(1);
    // These two checks keep the comparison meaningful: without woken sleepers and plenty of
    // contacts, equal bytes would say little about the threaded work.
    EXPECT_GT(inline_.woke, 20u) << "later bursts are to land on sleeping heaps and wake them";
    EXPECT_GT(inline_.contacts.size(), 100u);
    for (const int threads : {0, 2, 4}) {
        const Run threaded = run(threads);
        EXPECT_TRUE(threaded.state == inline_.state) << threads << " threads";
        EXPECT_EQ(threaded.contacts, inline_.contacts) << threads << " threads";
    }
}

// ---------------------------------------------------------------------------------------------
// kept manifolds

// A pile that never sleeps, with its manifolds kept between box tests while its cubes barely
// move: it must stay at rest, and end where a pile whose contacts are all found anew ends.
TEST(DebrisWorldKeptContacts, ARestingPileStaysAtRestAndMatchesFreshContacts) {
    struct Run {
        std::vector<glm::vec3> positions;
        float lastSecondDrift = 0; // units, the most any cube moved over the last second
        float lastSecondSpeed = 0; // units/s, the fastest any cube went in it
        std::uint32_t reused = 0, pairs = 0;
    };
    const auto settle = [](float reuseDistance) {
        DebrisWorldDef def;
        // No cube ever falls asleep, so the contacts go on being handled in every step.
        def.timeToSleep = std::numeric_limits<float>::infinity();
        // A distance of 0 turns reuse off, which the check of fresh.reused confirms.
        def.contactReuseDistance = reuseDistance;
        DebrisWorld world(def);
        AddFloor(world);
        std::vector<DebrisBodyId> ids;
        // Three layers of 4 × 4, each shifted by a quarter cube, so upper cubes rest across
        // two or four below; a small gap between layers makes them land.
        for (int y = 0; y < 3; ++y) {
            for (int z = 0; z < 4; ++z) {
                for (int x = 0; x < 4; ++x) {
                    // Upper layers move by 0.25 and then 0.5 of a cube along both x and z.
                    const float shift = 0.25f * CubeSize * static_cast<float>(y);
                    ids.push_back(
                        AddCube(world, {x * 1.01f * CubeSize + shift, (y + 0.5f) * 1.02f * CubeSize,
                                        z * 1.01f * CubeSize + shift}));
                }
            }
        }
        // Three seconds to land and settle before anything is measured.
        for (int i = 0; i < 180; ++i)
            world.Step(Frame);
        Run run;
        std::vector<glm::vec3> before;
        for (const DebrisBodyId id : ids)
            before.push_back(world.Position(id));
        for (int i = 0; i < 60; ++i) {
            world.Step(Frame);
            for (const DebrisBodyId id : ids) {
                run.lastSecondSpeed =
                    std::max(run.lastSecondSpeed, glm::length(world.LinearVelocity(id)));
            }
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            run.positions.push_back(world.Position(ids[i]));
            // Net movement between the start and end of the last second. A cube that swings out
            // and back shows no drift, but the speed taken at each step reveals it.
            run.lastSecondDrift =
                std::max(run.lastSecondDrift, glm::length(run.positions[i] - before[i]));
        }
        run.reused = world.LastStepStats().reusedPairs;
        run.pairs = world.LastStepStats().bodyPairs + world.LastStepStats().staticPairs;
        // All 3 * 4 * 4 = 48 cubes must still be awake, or the pile would be at rest merely
        // because it sleeps.
        EXPECT_EQ(world.AwakeBodyCount(), ids.size());
        EXPECT_LT(FloorDepth(world), AllowedDepth);
        EXPECT_LT(CubeDepth(world), AllowedDepth);
        return run;
    };
    const Run fresh = settle(0.0f);
    const Run kept = settle(DebrisWorldDef{}.contactReuseDistance);

    EXPECT_EQ(fresh.reused, 0u);
    EXPECT_GT(kept.reused, kept.pairs / 2) << "most contacts of a resting pile are kept";
    for (const Run* run : {&fresh, &kept}) {
        EXPECT_LT(run->lastSecondSpeed, 0.01f);
        EXPECT_LT(run->lastSecondDrift, 1e-4f);
    }
    // Cubes can be compared index by index because both runs add them in the same order.
    float largestGap = 0;
    for (std::size_t i = 0; i < fresh.positions.size(); ++i)
        largestGap = std::max(largestGap, glm::length(kept.positions[i] - fresh.positions[i]));
    // Within the slop: nothing a player could see, nor a contact would notice.
    EXPECT_LT(largestGap, DebrisWorldDef{}.linearSlop) << "kept contacts end where fresh ones do";
}

TEST(DebrisWorldAllocation, ARepeatedBurstStepsWithoutAllocating) {
    DebrisWorld world;
    AddFloor(world);
    // The first round may allocate while the world's storage grows. The second replays the same
    // burst from the same seed, so its steps must manage with what is already there.
    for (int round = 0; round < 2; ++round) {
        std::uint32_t random = 777;
        AddBurst(world, {0, 0, 0}, random);
        // Read after AddBurst, so only stepping is measured. The counter covers the whole process,
        // worker threads included.
        const std::size_t before = allocationCount;
        for (int i = 0; i < 120; ++i)
            world.Step(Frame);
        if (round == 1) {
            EXPECT_EQ(allocationCount - before, 0u) << "steps allocated";
        }
        world.RemoveAllBodies();
    }
}

// ---------------------------------------------------------------------------------------------
// sleeping, waking and removal

class RestingStack : public testing::Test {
protected:
    // Gives each test a sleeping tower of three. The cubes start touching each other with the
    // lowest 0.001 above the floor. If they are not asleep within 2 s, the ASSERT fails and
    // GoogleTest skips the test's body.
    void SetUp() override {
        floor = AddFloor(world);
        for (int i = 0; i < 3; ++i) {
            stack.push_back(AddCube(world, {0, (i + 0.5f) * CubeSize + 0.001f, 0}));
        }
        for (int i = 0; i < 120 && world.AwakeBodyCount() > 0; ++i)
            world.Step(Frame);
        ASSERT_EQ(world.AwakeBodyCount(), 0u);
    }
    DebrisWorld world;
    DebrisStaticBoxId floor;
    std::vector<DebrisBodyId> stack;
};

TEST_F(RestingStack, ASleepingStepMovesNothing) {
    // Drops the record of the cubes settling during SetUp, which would otherwise be counted here.
    world.ForgetMovedBodies();
    world.Step(Frame);
    int moved = 0;
    world.ForEachMovedBody([&](auto&&...) { ++moved; });
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(world.LastStepStats().contactPoints, 0u);
}

TEST_F(RestingStack, RemovingTheBottomCubeDropsTheOthers) {
    world.RemoveBody(stack[0]);
    EXPECT_FALSE(world.IsValid(stack[0]));
    // Checked before any step: the removal itself must wake the cube that lost its support, as a
    // sleeping one would stay hanging in the air.
    EXPECT_FALSE(world.IsAsleep(stack[1]));
    for (int i = 0; i < 120; ++i)
        world.Step(Frame);
    // Each cube ends one place lower, the second at 0.5 and the third at 1.5 sizes.
    EXPECT_NEAR(world.Position(stack[1]).y, 0.5f * CubeSize, 0.01f);
    EXPECT_NEAR(world.Position(stack[2]).y, 1.5f * CubeSize, 0.01f);
}

TEST_F(RestingStack, RemovingTheFloorLetsEverythingFall) {
    world.RemoveStaticBox(floor);
    // Half a second of free fall under 9.81 is about 1.2 units, enough to take even the top cube
    // below -0.5.
    for (int i = 0; i < 30; ++i)
        world.Step(Frame);
    for (const DebrisBodyId id : stack)
        EXPECT_LT(world.Position(id).y, -0.5f);
}

TEST_F(RestingStack, AFallingCubeWakesThePileAndOnlyWhatMovedIsReported) {
    world.ForgetMovedBodies();
    const DebrisBodyId dropped = AddCube(world, {0.02f, 1.0f, 0});
    bool pileWoke = false;
    for (int i = 0; i < 60; ++i) {
        world.Step(Frame);
        // Remembers the waking, since the pile may be asleep again by the end of the second.
        pileWoke = pileWoke || !world.IsAsleep(stack[2]);
    }
    EXPECT_TRUE(pileWoke);
    std::vector<DebrisBodyId> moved;
    // The record gathers over all 60 steps since ForgetMovedBodies, so cubes that moved and
    // stopped again are still in it.
    world.ForEachMovedBody([&](DebrisBodyId id, auto&&...) { moved.push_back(id); });
    EXPECT_NE(std::find(moved.begin(), moved.end(), dropped), moved.end());
    EXPECT_NE(std::find(moved.begin(), moved.end(), stack[2]), moved.end());
}

TEST_F(RestingStack, ImpulseWakesABodyAndMovesIt) {
    world.ApplyImpulse(stack[2], {1.0f, 0, 0});
    // The impulse takes effect at once, without a step. A velocity of 1 from an impulse of 1 also
    // confirms the 1 kg that Energy assumes.
    EXPECT_FALSE(world.IsAsleep(stack[2]));
    EXPECT_FLOAT_EQ(world.LinearVelocity(stack[2]).x, 1.0f);
    for (int i = 0; i < 30; ++i)
        world.Step(Frame);
    EXPECT_GT(world.Position(stack[2]).x, 0.05f);
}

TEST(DebrisWorldIds, StaleIdsAreRefusedLoudly) {
    DebrisWorld world;
    const DebrisBodyId first = AddCube(world, {0, 1, 0});
    world.RemoveBody(first);
    const DebrisBodyId second = AddCube(world, {0, 2, 0});
    // Since both ids share an index, the id must carry something more to tell the old body from
    // the new one.
    EXPECT_EQ(second.index, first.index); // the slot is reused...
    EXPECT_FALSE(world.IsValid(first));   // ...but the old id stays dead
    // EXPECT_DEATH runs the call in a child process and matches the text against its error output,
    // so this world stays usable for the next checks.
    EXPECT_DEATH((void)world.Position(first), "stale");
    EXPECT_DEATH(world.RemoveBody(DebrisBodyId{}), "null or stale");
    DebrisBodyDef flat;
    // One zero extent is enough to be refused.
    flat.halfExtents = {0.1f, 0.0f, 0.1f};
    EXPECT_DEATH((void)world.AddBody(flat), "halfExtents must be positive");
}

} // namespace
} // namespace engine
