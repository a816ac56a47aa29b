// Whole simulated matches: a short series of small matches played to their end with every
// invariant watched, the repeatability of a series byte for byte and hash for hash, the replay of
// one match of a series on its own, a match given up at the frame cap, and the JSON line.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/MatchAudit.h"
#include "content/Simulation.h"
#include "engine/core/Entity.h"

namespace kestrune::content {
namespace {

// The same constant sets the option and checks record.robots, so the two stay in step when the
// size is changed.
constexpr int kSmallMatch = 8;  // robots

// Small matches with a fast zone, quick enough for the debug and sanitizer builds.
SimulationOptions smallMatches(uint64_t seed) {
  // The number of matches, the frame cap and the hash interval stay at their defaults here; a test
  // that needs other values sets them on the returned options before it plays.
  SimulationOptions options;
  options.seed = seed;
  options.robots = kSmallMatch;
  // Starts from the game's own setup, so only the two zone fields below differ from a normal
  // battle.
  BattleSetup setup = battleSetup();
  setup.zone.shrinkspeed = 10;
  setup.zone.zoneDamage = 80;
  options.setup = setup;
  return options;
}

// std::getline drops the line end and yields no empty last entry after a final newline, so the
// size of the result is the number of JSON lines printed.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// "" when the lists agree, else where they first part.
std::string firstParting(const MatchRecord& a, const MatchRecord& b) {
  // Only the part both runs have is compared entry by entry, which keeps the index in range for
  // the shorter list; a difference in length is reported afterwards.
  const size_t n = std::min(a.stateHashes.size(), b.stateHashes.size());
  for (size_t i = 0; i < n; ++i) {
    if (a.stateHashes[i] != b.stateHashes[i]) {
      // The two frames bracket the change. With a hash every 50 frames and the first difference at
      // index 2, the text names frame 150 and a last agreement at frame 100; at index 0 there is
      // no earlier entry, so it says 0.
      return "the runs part by frame " + std::to_string(a.stateHashes[i].first) + " (last agreement at frame " +
             (i == 0 ? std::string("0") : std::to_string(a.stateHashes[i - 1].first)) + ")";
    }
  }
  if (a.stateHashes.size() != b.stateHashes.size()) {
    return "one run stops after " + std::to_string(n) + " hashes, the other goes on";
  }
  // Catches a change in the frames after the last interval hash, which the lists cannot show.
  if (a.finalHash != b.finalHash) return "the runs part after the last hash point";
  return "";
}

// The parameter is the seed of the match.
class SmallMatch : public ::testing::TestWithParam<uint64_t> {};

TEST_P(SmallMatch, EndsWithItsInvariantsKept) {
  SimulationOptions options = smallMatches(GetParam());
  MatchAudit audit;
  // The audit has to be attached before playMatch gets the options, because it watches the match
  // while it runs; verdict then turns what it saw into one text per fault.
  audit.attach(options);
  const MatchRecord record = playMatch(options, 0);
  EXPECT_EQ(record.seed, GetParam());
  EXPECT_EQ(record.robots, kSmallMatch);
  for (const std::string& fault : audit.verdict(record)) ADD_FAILURE() << fault;
  // The division rounds down: at an interval of 50, a match of 320 frames has 6 hashes and its
  // last 20 frames add none.
  EXPECT_EQ(int64_t(record.stateHashes.size()), record.frames / options.hashEvery) << "a hash every interval";
}

INSTANTIATE_TEST_SUITE_P(Simulation, SmallMatch, ::testing::Values(5u, 6u));

TEST(Simulation, TheSameArgumentsGiveTheSameBytesAndOneMatchReplaysAlone) {
  SimulationOptions options = smallMatches(40);
  options.matches = 2;
  options.frameCap = 300;  // 6 s: past the countdown, into the first shots
  std::ostringstream first;
  runSimulation(options, first);
  std::ostringstream second;
  std::vector<std::pair<int, int>> progress;
  // Only the second run reports progress, so equal bytes also show that reporting leaves the
  // output alone.
  runSimulation(options, second, [&progress](int done, int total) { progress.emplace_back(done, total); });
  EXPECT_EQ(first.str(), second.str());
  // One call comes before any match is finished, then one after each match.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));

  const std::vector<std::string> series = lines(first.str());
  ASSERT_EQ(series.size(), 2u);
  const nlohmann::json a = nlohmann::json::parse(series[0]);
  const nlohmann::json b = nlohmann::json::parse(series[1]);
  EXPECT_EQ(a["seed"], 40u);
  EXPECT_EQ(b["seed"], 41u);
  EXPECT_NE(a["stateHash"], b["stateHash"]) << "two seeds, two matches";
  // A key must be present even when its value is null, as placement and winner are for a match
  // stopped by the cap.
  for (const char* key : {"match", "seed", "robots", "ended", "capped", "won", "placement", "winner", "survivors", "kills",
                          "damage", "experience", "maxLevel", "winnerLevel", "simulatedSeconds", "frames", "endTable",
                          "stateHash"}) {
    EXPECT_TRUE(a.contains(key)) << key;
  }
  // 300 frames of 0.02 s each.
  EXPECT_EQ(a["simulatedSeconds"], 6.0);
  EXPECT_EQ(a["capped"], true);

  // Match 1 of the series is the match of its seed alone.
  options.seed = 41;
  // The frame cap of 300 still holds, so the lone match covers the same frames as match 1 of the
  // series.
  options.matches = 1;
  std::ostringstream alone;
  runSimulation(options, alone);
  nlohmann::json replay = nlohmann::json::parse(lines(alone.str()).at(0));
  EXPECT_EQ(replay["match"], 0);
  // The index counts within a series, so it is 0 here and 1 there. With it levelled, the whole
  // objects can be compared and every other field has to agree.
  replay["match"] = 1;
  EXPECT_EQ(replay, b);
}

TEST(Simulation, StateHashesRepeatForASeedAndPartForAnother) {
  SimulationOptions options = smallMatches(9);
  options.hashEvery = 50;
  options.frameCap = 300;  // 6 s: the countdown, the first shots and the first shrinking
  const MatchRecord first = playMatch(options, 0);
  const MatchRecord again = playMatch(options, 0);
  // A cap of 300 with a hash every 50 frames gives hashes at 50, 100 and so on up to 300.
  ASSERT_EQ(first.stateHashes.size(), 6u);
  EXPECT_EQ(firstParting(first, again), "");
  // The options are unchanged; the index alone moves the match on to another seed.
  const MatchRecord other = playMatch(options, 1);
  EXPECT_NE(firstParting(first, other), "") << "another seed gives another match";
  EXPECT_EQ(first.stateHashes.front().first, 50);
}

TEST(Simulation, AMatchThatReachesTheFrameCapIsReportedAsSuch) {
  SimulationOptions options = smallMatches(3);
  options.frameCap = 200;  // 4 s: before the first end check
  const MatchRecord record = playMatch(options, 0);
  EXPECT_TRUE(record.capped);
  EXPECT_FALSE(record.ended);
  EXPECT_EQ(record.frames, 200);
  const nlohmann::json json = nlohmann::json::parse(toJson(record));
  EXPECT_EQ(json["capped"], true);
  EXPECT_EQ(json["ended"], false);
  // Null tells a reader that there is no result, which a number or an empty name would not.
  EXPECT_TRUE(json["placement"].is_null());
  EXPECT_TRUE(json["winner"].is_null());
  EXPECT_EQ(json["simulatedSeconds"], 4.0);
}

TEST(Simulation, TheJsonLineKeepsAnyNameIntact) {
  MatchRecord record;
  record.ended = true;
  record.placement = 2;
  record.damage = 12.5f;
  record.simulatedSeconds = 61.24;
  // The record is filled by hand, with no match played. The names cover what JSON must escape
  // (quote, backslash, line break, tab, a control character), a leading space that must survive,
  // and a two-byte UTF-8 letter.
  const std::vector<std::string> names = {"quote\"d", "back\\slash", "line\nbreak", "tab\there", " Fire Phoenix-12",
                                          "\x01", "caf\xc3\xa9"};
  for (const std::string& name : names) record.endTable.push_back({name, 1});
  record.winner = names.back();
  // A small value shows the padding: the text form has 16 hex digits, leading zeros included.
  record.finalHash = 0x00ab;
  const std::string line = toJson(record);
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line per match";
  const nlohmann::json json = nlohmann::json::parse(line);
  ASSERT_EQ(json["endTable"].size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(json["endTable"][i]["name"], names[i]);
  EXPECT_EQ(json["damage"], 12.5);
  EXPECT_EQ(json["stateHash"], "00000000000000ab");
  // Looks at the raw text, because parsing would hide a longer spelling of the same number such as
  // 61.240000000000002. The comma in the pattern proves that no digits follow.
  EXPECT_NE(line.find("\"simulatedSeconds\":61.24,"), std::string::npos) << line;

  // The literal is split because a hex escape takes every hex digit after it, and the b of "byte"
  // is one.
  record.endTable = {{"bad\xff" "byte", 1}};
  EXPECT_NO_THROW(nlohmann::json::parse(toJson(record))) << "bytes that are not UTF-8 never break the line";
}


// The audit itself: a robot knocked to a position that is not finite is named with its frame.
TEST(MatchAuditCheck, NamesTheFrameOfAPositionThatIsNotFinite) {
  SimulationOptions options = smallMatches(5);
  // The cap equals the frame of the knock, so no further frame is simulated with the broken
  // position.
  options.frameCap = 301;
  MatchAudit audit;
  std::string knocked;
  options.afterFrame = [&](engine::World& world, int frame) {
    if (frame == 301) {
      engine::Entity* robot = world.findAllWithTag("robot").back();
      knocked = robot->name();
      robot->transform().setPosition({std::nanf(""), 0.0f, 0.0f});
    }
    // The audit is called by hand after the knock, so it sees the bad position in the same frame
    // and reports it as frame 301.
    audit.afterFrame(world, frame);
  };
  const MatchRecord record = playMatch(options, 0);
  const std::vector<std::string> faults = audit.verdict(record);
  // Shows that the callback got as far as frame 301; the text searched for below is built from
  // this name.
  ASSERT_FALSE(knocked.empty());
  EXPECT_NE(std::find(faults.begin(), faults.end(), "frame 301: " + knocked + " at a position that is not finite"),
            faults.end())
      << ::testing::PrintToString(faults);
  // The cap cuts this match short on purpose, so the verdict holds this second fault as well.
  EXPECT_NE(std::find(faults.begin(), faults.end(), "the match did not end within the frame cap"), faults.end());
}

}  // namespace
}  // namespace kestrune::content
