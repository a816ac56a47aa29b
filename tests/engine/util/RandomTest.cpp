/*
 * Checks the seeded generator: bounds of whole and float ranges, an even spread, and sequences
 * that repeat for a seed. The seeds are fixed, so the statistical limits give the same verdict on
 * every run. Draws advance one shared state per generator, so adding or reordering calls in a test
 * changes the values that follow.
 */
#include "engine/util/Random.h"

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::Random;

TEST(Random, WholeRangeExcludesUpperBoundAndReachesBothEnds) {
  Random random(1);
  std::vector<int> hits(200, 0);
  for (int i = 0; i < 100000; ++i) {
    const int v = random.range(0, 200);
    // ASSERT rather than EXPECT: a value out of range must end the test before it is used as an
    // index into hits.
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 200);
    ++hits[v];
  }
  // 500 expected per value; an off-by-one or a biased mapping leaves one far off.
  for (int v = 0; v < 200; ++v) EXPECT_GT(hits[v], 350) << "value " << v;
}

TEST(Random, WholeRangeEdgeCases) {
  Random random(2);
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(random.range(5, 5), 5);
  EXPECT_EQ(random.range(5, 3), 5);
  EXPECT_EQ(random.range(-3, -2), -3);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(random.range(-2, 2));
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1}));
  // The full int span must not overflow.
  for (int i = 0; i < 1000; ++i) (void)random.range(INT32_MIN, INT32_MAX);
}

TEST(Random, UnitMappingIsInclusiveAtBothEnds) {
  EXPECT_EQ(Random::unitFromBits(0), 0.0f);
  EXPECT_EQ(Random::unitFromBits(0xffu), 0.0f);  // below the 24 bits used
  EXPECT_EQ(Random::unitFromBits(0xffffffffu), 1.0f);
  // Without the low 8 bits this is 16777214, one step below the largest 24-bit value, which alone
  // maps to 1.
  EXPECT_LT(Random::unitFromBits(0xfffffeffu), 1.0f);
  const float bounds[][2] = {{0.0f, 1.0f}, {-3.5f, 7.25f}, {0.1f, 0.3f}, {7.25f, -3.5f}, {100.0f, 200.0f}};
  for (const auto& b : bounds) {
    // Both ends must come out exactly; a formula such as a + (b - a) * t can miss b by a rounding
    // error.
    EXPECT_EQ(Random::rangeFromUnit(0.0f, b[0], b[1]), b[0]);
    EXPECT_EQ(Random::rangeFromUnit(1.0f, b[0], b[1]), b[1]);
  }
}

TEST(Random, FloatRangeStaysInsideEitherArgumentOrder) {
  Random random(3);
  // Both start outside the range on the far side, so the first draw replaces them.
  float low = 10.0f, high = -10.0f;
  for (int i = 0; i < 20000; ++i) {
    const float v = random.range(2.0f, -1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 2.0f);
    low = std::min(low, v);
    high = std::max(high, v);
    const float u = random.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_LT(low, -0.99f);
  EXPECT_GT(high, 1.99f);
}

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
  Random a(42), b(42), c(43);
  std::vector<uint32_t> first;
  for (int i = 0; i < 100; ++i) first.push_back(a.nextU32());
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(b.nextU32(), first[i]);
    // The operator |= does not short-circuit, so c draws on each pass and the hashes below compare
    // states after 100 draws each.
    differs |= c.nextU32() != first[i];
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.stateHash(), b.stateHash());
  EXPECT_NE(a.stateHash(), c.stateHash());

  a.setSeed(42);
  EXPECT_EQ(a.seed(), 42u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.nextU32(), first[i]);
}

TEST(Random, SequenceIsFixedAcrossMachines) {
  // Pinned values: a change here changes every seeded match.
  Random random(7);
  const uint32_t expectedRaw[] = {1801096769u, 1554325924u, 2992800842u, 3588980540u};
  // The raw draws, the ranges and the hash use one generator in turn, so their order is part of
  // the pinned result.
  for (uint32_t expected : expectedRaw) EXPECT_EQ(random.nextU32(), expected);
  const int expectedWhole[] = {96, 48, 154, 14};
  for (int expected : expectedWhole) EXPECT_EQ(random.range(0, 200), expected);
  EXPECT_EQ(random.stateHash(), 0x64aa3c5f5902f9beULL);
  Random byDefault;
  EXPECT_EQ(byDefault.seed(), 0x6b657374u);
}

TEST(Random, PointsInsideAndOnSpheres) {
  Random random(4);
  double sumX = 0;
  for (int i = 0; i < 5000; ++i) {
    const glm::vec2 c = random.insideUnitCircle();
    ASSERT_LE(c.x * c.x + c.y * c.y, 1.0f);
    const glm::vec3 s = random.insideUnitSphere();
    ASSERT_LE(s.x * s.x + s.y * s.y + s.z * s.z, 1.0f);
    const glm::vec3 o = random.onUnitSphere();
    ASSERT_NEAR(std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z), 1.0f, 1e-5f);
    sumX += o.x;
  }
  // The mean of 5000 uniform points has a standard deviation of about 0.008, so 0.05 leaves room
  // for chance but not for a real bias.
  EXPECT_NEAR(sumX / 5000, 0.0, 0.05);  // no lean toward one side
}

}  // namespace
