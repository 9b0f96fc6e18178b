// The mip chain the texture cache builds on the CPU: each level halves the one before, every
// texel the rounded mean of its 2×2 block, down to one texel.
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace render {
namespace {

struct HalvingCase {
    const char* name;
    int width, height;
    std::vector<unsigned char> pixels; // RGBA rows, bottom first as uploaded
    int halfWidth, halfHeight;
    std::vector<unsigned char> half;
};

TEST(TextureCache, EachMipLevelIsTheRoundedMeanOfTheBlocksOfTheLevelBefore) {
    const std::vector<HalvingCase> cases = {
        {"2×2 to one texel, each channel on its own",
         2,
         2,
         {0, 10, 255, 255, 1, 20, 255, 0, 2, 30, 0, 255, 3, 41, 0, 0},
         1,
         1,
         {2, 25, 128, 128}},
        {"4×2 keeps the left and right blocks apart",
         4,
         2,
         {0, 0, 0, 0, 0, 0, 0, 0, 200, 200, 200, 200, 200, 200, 200, 200,
          0, 0, 0, 0, 0, 0, 0, 0, 200, 200, 200, 200, 200, 200, 200, 200},
         2,
         1,
         {0, 0, 0, 0, 200, 200, 200, 200}},
        // One row high: the row pairs with itself.
        {"3×1: the odd last column is left out of a one-texel level",
         3,
         1,
         {100, 0, 0, 0, 50, 0, 0, 0, 7, 0, 0, 0},
         1,
         1,
         {75, 0, 0, 0}},
        {"1×1 stays one texel", 1, 1, {9, 8, 7, 6}, 1, 1, {9, 8, 7, 6}},
    };
    for (const HalvingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.pixels.size(), static_cast<std::size_t>(c.width * c.height * 4));
        EXPECT_EQ(HalveRgba(c.pixels.data(), c.width, c.height), c.half);
    }
}

} // namespace
} // namespace render
