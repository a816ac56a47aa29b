// Replays: recorded matches play again to the same hashes (autopilot and keyboard-like input with
// the aim stick, captures included), every stored hash is checked, damaged files of every kind are
// refused with their own message, recording leaves the match's output alone, and the replay list
// is pruned oldest first.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "battle/gameConfigs.h"
#include "content/GameReplayRecorder.h"
#include "content/Replay.h"
#include "content/ReplayWindow.h"
#include "content/Simulation.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Joystick.h"
#include "engine/util/Random.h"

namespace kestrune::content {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    char pattern[] = "/tmp/kestrune-replay-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Keyboard-like input with no autopilot: both sticks turn in slow circles, set as external values
// the way keys and gamepads are, so the joysticks take them at their own update.
void turnSticks(engine::World& world, int frame, bool aim = true) {
  const float a = float(frame) * 0.013f;
  for (const auto& [tag, phase] : {std::pair{"joystickMove", 0.0f}, std::pair{"joystickWeapon", 1.7f}}) {
    if (!aim && tag == std::string_view("joystickWeapon")) continue;
    engine::Entity* holder = world.findWithTag(tag);
    if (engine::ui::Joystick* stick = holder ? holder->get<engine::ui::Joystick>() : nullptr) {
      stick->setExternal(frame % 400 < 300 ? glm::vec2(std::cos(a + phase), std::sin(a + phase)) : glm::vec2(0.0f));
    }
  }
}

struct Recorded {
  MatchRecord record;
  Replay replay;
  int captures = 0;
};

Recorded record(uint64_t seed, int robots, int frameCap, bool autopilot, Difficulty level = Difficulty::normal,
                bool aim = true) {
  TempDir dir;
  SimulationOptions options;
  options.seed = seed;
  options.robots = robots;
  options.frameCap = frameCap;
  options.autopilot = autopilot;
  options.difficulty = level;
  options.recordDir = dir.path;
  Recorded out;
  options.afterFrame = [&](engine::World& world, int frame) {
    if (!autopilot) turnSticks(world, frame, aim);
    if (gameConfigs::ins) out.captures = gameConfigs::ins->captures;
  };
  out.record = playMatch(options, 0);
  const ReplayRead read = readReplayFile(dir.path / (std::to_string(seed) + "-" + std::string(difficultyName(level)) + ".kreplay"));
  EXPECT_TRUE(read.replay) << read.error;
  if (read.replay) out.replay = *read.replay;
  return out;
}

struct RoundTrip {
  const char* name;
  uint64_t seed;
  int robots;
  int frameCap;
  bool autopilot;
  Difficulty level;
  bool wantCaptures;
  bool aim = true;  // with keys: the aim stick circles too (a turret held that way rarely lives to capture)
};

class ReplayRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(ReplayRoundTrip, PlaysAgainToEveryRecordedHash) {
  const RoundTrip& c = GetParam();
  const Recorded rec = record(c.seed, c.robots, c.frameCap, c.autopilot, c.level, c.aim);
  ASSERT_EQ(rec.replay.frames.size(), size_t(rec.record.frames));
  ASSERT_FALSE(rec.replay.hashes.empty());
  EXPECT_EQ(rec.replay.hashes.back(), std::make_pair(rec.record.frames, rec.record.finalHash));
  if (c.wantCaptures) EXPECT_GT(rec.captures, 0) << "the case is meant to hold a capture";
  if (!c.autopilot && c.aim) {
    bool aimed = false;
    for (const PlayerInput& in : rec.replay.frames) aimed = aimed || glm::length(in.aim) > 0.5f;
    EXPECT_TRUE(aimed) << "the aim stick is part of the recorded input";
  }
  const ReplayCheck check = verifyReplay(rec.replay);
  EXPECT_TRUE(check.matched) << check.error;
  EXPECT_EQ(check.hashesChecked, int(rec.replay.hashes.size()));
  EXPECT_EQ(check.resultLine, toJson(rec.record));
}

INSTANTIATE_TEST_SUITE_P(
    Matches, ReplayRoundTrip,
    testing::Values(RoundTrip{"autopilot30", 11, 30, 1200, true, Difficulty::normal, false},
                    RoundTrip{"autopilot8", 5, 8, 2500, true, Difficulty::normal, false},
                    RoundTrip{"keysWithAim12", 23, 12, 1500, false, Difficulty::normal, false},
                    RoundTrip{"keysCapture12", 9, 12, 1500, false, Difficulty::normal, true, false},
                    RoundTrip{"autopilotCapture20", 1, 20, 1500, true, Difficulty::hard, true},
                    RoundTrip{"easy16", 9, 16, 1500, true, Difficulty::easy, false}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// A replay whose input was changed plays a different match: the first stored hash after the
// change no longer matches, and the check says where.
TEST(ReplayCheck, ChangedInputPartsAtAStoredHash) {
  Recorded rec = record(23, 12, 1000, false);
  for (size_t i = 100; i < rec.replay.frames.size(); ++i) rec.replay.frames[i].move = {1.0f, 0.0f};
  const ReplayCheck check = verifyReplay(rec.replay);
  EXPECT_FALSE(check.matched);
  EXPECT_NE(check.error.find("parts from the recording at frame 250"), std::string::npos) << check.error;
}

TEST(ReplayFile, DamagedFilesAreRefusedWithTheirReason) {
  const Recorded rec = record(5, 8, 300, true);
  const std::string good = encodeReplay(rec.replay);
  ASSERT_TRUE(decodeReplay(good).replay);

  std::string altered = good;
  altered[30] = char(altered[30] ^ 0x01);  // inside the body: the seed or the build id
  std::string foreign = good;
  foreign[8] = char(kReplayFormat + 1);
  Replay otherBuild = rec.replay;
  otherBuild.build = "sim0-0000000000000000";
  std::string trailing = good + "x";
  const struct {
    const char* name;
    std::string bytes;
    std::string says;
  } cases[] = {
      {"empty", "", "empty"},
      {"not a replay", "hello, world", "not a replay"},
      {"truncated", good.substr(0, good.size() - 9), "cut short"},
      {"truncated head", good.substr(0, 11), "cut short"},
      {"altered", altered, "altered"},
      {"foreign version", foreign, "format " + std::to_string(kReplayFormat + 1) + "; this game reads format 1"},
      {"other build", encodeReplay(otherBuild), "recorded by game build sim0-"},
      {"bytes past the end", trailing, "past its end"},
  };
  for (const auto& c : cases) {
    const ReplayRead read = decodeReplay(c.bytes);
    EXPECT_FALSE(read.replay) << c.name;
    EXPECT_NE(read.error.find(c.says), std::string::npos) << c.name << ": " << read.error;
  }
}

TEST(ReplayFile, WrittenAtomicallyAndPrunedOldestFirst) {
  TempDir dir;
  const Recorded rec = record(5, 8, 100, true);
  for (int i = 0; i < 5; ++i) {
    Replay replay = rec.replay;
    replay.createdUnix = 1000 + i;
    replay.placement = i + 1;
    std::string error;
    const fs::path file = dir.path / ("m" + std::to_string(i) + ".kreplay");
    ASSERT_TRUE(writeReplayFile(file, replay, error)) << error;
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(i));
  }
  for (const auto& item : fs::directory_iterator(dir.path)) EXPECT_EQ(item.path().extension(), ".kreplay");
  pruneReplays(dir.path, 3);
  const std::vector<ReplayEntry> left = listReplays(dir.path);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].replay.placement, 5);  // newest first
  EXPECT_EQ(left[2].replay.placement, 3);
  EXPECT_FALSE(fs::exists(dir.path / "m0.kreplay"));
}

// Recording is off unless asked for, and asking for it leaves every printed byte as it was.
TEST(ReplayRecording, LeavesTheSimulationOutputAlone) {
  SimulationOptions plain;
  plain.seed = 11;
  plain.robots = 8;
  plain.frameCap = 800;
  EXPECT_TRUE(plain.recordDir.empty());
  std::ostringstream without;
  runSimulation(plain, without);
  TempDir dir;
  SimulationOptions recorded = plain;
  recorded.recordDir = dir.path;
  std::ostringstream with;
  runSimulation(recorded, with);
  EXPECT_EQ(with.str(), without.str());
  EXPECT_TRUE(fs::exists(dir.path / "11-normal.kreplay"));
}

}  // namespace
}  // namespace kestrune::content

namespace kestrune::content {
namespace {

// The game's own recorder: a battle built in a world whose clocks and random source ran before
// it (as the menu runs before the battle) is written when it is left, and plays again from the
// recorded clocks and random state to every hash.
TEST(GameReplayRecorder, ABattleLeftMidwayIsSavedAndPlaysAgain) {
  TempDir dir;
  {
    engine::World world({.seed = 99});
    world.steps(37, 0.0173f);  // a menu's worth of history
    (void)world.random().nextU32();
    BattleSetup setup = battleSetup();
    setup.computerRobots = 7;
    setup.replaySlot = true;
    setup.replayDir = dir.path;
    registerBattleScene(world, setup);
    world.loadSceneNow(kBattleSceneIndex);
    for (int frame = 1; frame <= 700; ++frame) {
      if (frame == 3 && gameConfigs::ins) gameConfigs::ins->isStartingGame = true;  // START, during frame 3
      turnSticks(world, frame);
      const float dt = frame % 3 == 0 ? 0.025f : 0.0166f;  // a window's uneven frames
      world.step(dt);
      if (gameReplayRecorder* recorder = gameReplayRecorder::active.get()) recorder->afterStep(dt);
    }
  }  // leaving the battle saves it
  const std::vector<ReplayEntry> saved = listReplays(dir.path);
  ASSERT_EQ(saved.size(), 1u);
  const ReplayRead read = readReplayFile(saved[0].file);
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_TRUE(read.replay->fromGame);
  EXPECT_EQ(read.replay->frames.size(), 700u);
  EXPECT_EQ(read.replay->startFrame, 3);
  EXPECT_EQ(read.replay->robots, 8);
  const ReplayCheck check = verifyReplay(*read.replay);
  EXPECT_TRUE(check.matched) << check.error;
  EXPECT_EQ(check.hashesChecked, int(read.replay->hashes.size()));
}

}  // namespace
}  // namespace kestrune::content

namespace kestrune::content {
namespace {

// The killcam's fall: the frame the match was decided against the player, and the robot credited
// with the kill; the killcam covers the seconds before it.
TEST(ReplayKillcam, FindsTheFallAndTheAttacker) {
  const Recorded rec = record(11, 30, 6000, true);
  ASSERT_TRUE(rec.record.ended && !rec.record.won) << "the case is a match the player loses";
  const PlayerFall fall = findPlayerFall(rec.replay);
  EXPECT_EQ(fall.frame, int(rec.record.frames));
  const ReplayWindowOptions killcam = killcamOf(rec.replay, fall);
  EXPECT_EQ(killcam.toFrame, fall.frame);
  EXPECT_EQ(killcam.fromFrame, fall.frame - 400);
  EXPECT_EQ(killcam.followRobot, fall.attacker);
  // The replay played through the window's path (headless here) passes every stored hash.
  ReplayWindowOptions whole;
  whole.headless = true;
  std::ostringstream out, err;
  EXPECT_EQ(runReplayWindow(rec.replay, whole, out, err), 0) << err.str();
  EXPECT_NE(out.str().find(std::to_string(rec.replay.hashes.size()) + " state hashes checked"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace kestrune::content
