// ENGINE_ASSERT, the one check for programmer errors: on in every build (the release preset
// defines NDEBUG, so these tests show it there too), formatting its message only when it fails.
#include "engine/core/assert.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

int SpawnCount(int requested) {
    ENGINE_ASSERT(requested > 0, "Spawner '{}': count {} must be positive; pass at least 1",
                  "Wave 2", requested);
    return requested;
}

TEST(EngineAssertDeathTest, ReportNamesThePlaceTheExpressionAndTheFix) {
    EXPECT_EQ(SpawnCount(3), 3);
    EXPECT_DEATH((void)SpawnCount(-2), "assert_test\\.cpp:[0-9]+: check failed: requested > 0\n"
                                       "  Spawner 'Wave 2': count -2 must be positive; pass at "
                                       "least 1\n");
}

TEST(EngineAssert, MessageArgumentsAreEvaluatedOnlyOnFailure) {
    int formatted = 0;
    ENGINE_ASSERT(formatted == 0, "formatted {} times", ++formatted);
    EXPECT_EQ(formatted, 0);
}

} // namespace
} // namespace engine::testing
