// Fifty seeded matches of 30 robots, played to their end with every invariant watched: each ends
// within the frame cap with one winner or a placement of the player, the kill totals fit the
// eliminations, no position ever stops being finite, and every bullet the pool made is parked or
// in flight. The series is cut into parts that ctest runs side by side, one process each.
#include <string>

#include <gtest/gtest.h>

#include "content/MatchAudit.h"
#include "content/Simulation.h"

namespace kestrune::content {
namespace {

constexpr uint64_t kSeriesSeed = 1000;
constexpr int kMatches = 50;
constexpr int kParts = 10;
constexpr int kMatchesPerPart = kMatches / kParts;
constexpr int kRobots = 30;
static_assert(kMatches % kParts == 0);

SimulationOptions series() {
  SimulationOptions options;
  options.seed = kSeriesSeed;
  options.robots = kRobots;
  return options;
}

class SimulatedMatches : public ::testing::TestWithParam<int> {};

TEST_P(SimulatedMatches, EndWithTheirInvariantsKept) {
  SimulationOptions options = series();
  MatchAudit audit;
  audit.attach(options);
  for (int k = 0; k < kMatchesPerPart; ++k) {
    const int index = GetParam() * kMatchesPerPart + k;
    const MatchRecord record = playMatch(options, index);
    SCOPED_TRACE("match " + std::to_string(index) + ", seed " + std::to_string(record.seed));
    EXPECT_EQ(record.robots, kRobots);
    for (const std::string& fault : audit.verdict(record)) ADD_FAILURE() << fault;
    RecordProperty("match" + std::to_string(index), std::to_string(record.frames) + " frames, placement " +
                                                        std::to_string(record.placement) + ", kills " +
                                                        std::to_string(audit.totalKills()));
  }
}

INSTANTIATE_TEST_SUITE_P(Series, SimulatedMatches, ::testing::Range(0, kParts));

// A whole 30-robot match twice: the hash lists agree point for point.
TEST(SimulatedMatchRepeat, AWholeMatchRepeatsHashForHash) {
  const SimulationOptions options = series();
  const MatchRecord first = playMatch(options, 0);
  const MatchRecord again = playMatch(options, 0);
  ASSERT_TRUE(first.ended);
  const size_t n = std::min(first.stateHashes.size(), again.stateHashes.size());
  for (size_t i = 0; i < n; ++i) {
    ASSERT_EQ(first.stateHashes[i], again.stateHashes[i]) << "the runs part by frame " << first.stateHashes[i].first;
  }
  EXPECT_EQ(first.stateHashes.size(), again.stateHashes.size());
  EXPECT_EQ(toJson(first), toJson(again));
}

}  // namespace
}  // namespace kestrune::content
