// Replays: recorded matches play again to the same hashes (the autopilot, keyboard-like input with
// the aim stick, keys mixed with the autopilot and keys taking over from it, captures included),
// every stored hash is checked, damaged files of every kind are refused with their own message,
// format 1 files still play, recording leaves the match's output alone, and the replay list is
// pruned oldest first.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "ai/autopilot.h"
#include "battle/gameConfigs.h"
#include "content/BattleRun.h"
#include "content/GameReplayRecorder.h"
#include "content/Replay.h"
#include "content/ReplayWindow.h"
#include "content/Simulation.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Joystick.h"
#include "engine/util/Compress.h"
#include "engine/util/Random.h"

namespace kestrune::content {
namespace {

namespace fs = std::filesystem;

using kestrune::tests::TempDir;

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

// Who gives the match its input.
enum class Driver {
  autopilot,   // the autopilot alone: a watched match
  keys,        // keys on both sticks (or the move stick only), no autopilot
  aimOverAutopilot,  // the autopilot moves, keys aim
  keysOverAutopilot,  // the autopilot drives and keys are held on both sticks all along
  takeover,    // the autopilot drives, then lets go of the stick at kTakeover and keys drive
};
constexpr int kTakeover = 600;

bool hasAutopilot(Driver d) { return d != Driver::keys; }

struct Recorded {
  MatchRecord record;
  Replay replay;
  int captures = 0;
};

Recorded record(uint64_t seed, int robots, int frameCap, Driver driver, Difficulty level = Difficulty::normal,
                bool aim = true) {
  TempDir dir;
  SimulationOptions options;
  options.seed = seed;
  options.robots = robots;
  options.frameCap = frameCap;
  options.autopilot = hasAutopilot(driver);
  options.difficulty = level;
  options.recordDir = dir.path;
  Recorded out;
  options.afterFrame = [&](engine::World& world, int frame) {
    switch (driver) {
      case Driver::autopilot: break;
      case Driver::keys: turnSticks(world, frame, aim); break;
      case Driver::keysOverAutopilot: turnSticks(world, frame, aim); break;
      case Driver::aimOverAutopilot: {
        engine::Entity* holder = world.findWithTag("joystickWeapon");
        engine::ui::Joystick* stick = holder ? holder->get<engine::ui::Joystick>() : nullptr;
        // Aimed now and then: a turret held one way all along rarely lives to capture.
        if (stick) stick->setExternal(frame % 500 < 120 ? glm::vec2(std::cos(frame * 0.05f), 1.0f) : glm::vec2(0.0f));
        break;
      }
      case Driver::takeover:
        if (frame == kTakeover) world.findObjectOfType<autopilot>()->drivesSticks = false;
        if (frame >= kTakeover) turnSticks(world, frame, aim);
        break;
    }
    if (gameConfigs::ins) out.captures = gameConfigs::ins->captures;
  };
  out.record = playMatch(options, 0);
  const engine::Result<Replay> read = readReplayFile(dir.path / (std::to_string(seed) + "-" + std::string(difficultyName(level)) + ".kreplay"));
  EXPECT_TRUE(read) << read.error();
  if (read) out.replay = *read;
  return out;
}

struct RoundTrip {
  const char* name;
  uint64_t seed;
  int robots;
  int frameCap;
  Driver driver;
  Difficulty level;
  bool wantCaptures;
  bool aim = true;  // with keys: the aim stick circles too (a turret held that way rarely lives to capture)
};

int autopilotFrames(const Replay& replay) {
  int n = 0;
  for (const PlayerInput& in : replay.frames) n += in.autopilotMove ? 1 : 0;
  return n;
}

class ReplayRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(ReplayRoundTrip, PlaysAgainToEveryRecordedHash) {
  const RoundTrip& c = GetParam();
  const Recorded rec = record(c.seed, c.robots, c.frameCap, c.driver, c.level, c.aim);
  ASSERT_EQ(rec.replay.frames.size(), size_t(rec.record.frames));
  ASSERT_FALSE(rec.replay.hashes.empty());
  EXPECT_EQ(rec.replay.hashes.back(), std::make_pair(rec.record.frames, rec.record.finalHash));
  if (c.wantCaptures) EXPECT_GT(rec.captures, 0) << "the case is meant to hold a capture";
  if (c.driver != Driver::autopilot && c.aim) {
    bool aimed = false;
    for (const PlayerInput& in : rec.replay.frames) aimed = aimed || glm::length(in.aim) > 0.5f;
    EXPECT_TRUE(aimed) << "the aim stick is part of the recorded input";
  }
  // What the autopilot steered alone is kept as its own; every other move is kept exactly.
  const int steered = autopilotFrames(rec.replay);
  const int frames = int(rec.replay.frames.size());
  switch (c.driver) {
    case Driver::autopilot:
    case Driver::aimOverAutopilot:
      EXPECT_GT(steered, frames * 9 / 10);
      break;
    case Driver::keys:
      EXPECT_EQ(steered, 0);
      break;
    case Driver::keysOverAutopilot: {
      // Held keys show whenever the autopilot lets go of the stick; its presses cover them.
      EXPECT_GT(steered, 0);
      EXPECT_LT(steered, frames);
      break;
    }
    case Driver::takeover:
      EXPECT_GT(steered, kTakeover / 2);
      for (int f = kTakeover; f < frames; ++f) {
        ASSERT_FALSE(rec.replay.frames[size_t(f)].autopilotMove) << "frame " << f + 1 << " after the takeover";
      }
      break;
  }
  const ReplayCheck check = verifyReplay(rec.replay);
  EXPECT_TRUE(check.matched) << check.error;
  EXPECT_EQ(check.hashesChecked, int(rec.replay.hashes.size()));
  EXPECT_EQ(check.resultLine, toJson(rec.record));
}

INSTANTIATE_TEST_SUITE_P(
    Matches, ReplayRoundTrip,
    testing::Values(RoundTrip{"autopilot30", 11, 30, 1200, Driver::autopilot, Difficulty::normal, false},
                    RoundTrip{"autopilot8", 5, 8, 2500, Driver::autopilot, Difficulty::normal, false},
                    RoundTrip{"keysWithAim12", 23, 12, 1500, Driver::keys, Difficulty::normal, false},
                    RoundTrip{"keysCapture12", 51, 12, 1500, Driver::keys, Difficulty::normal, true, false},
                    RoundTrip{"autopilotCapture20", 9, 20, 1500, Driver::autopilot, Difficulty::hard, true},
                    RoundTrip{"aimOverAutopilotCapture20", 9, 20, 1500, Driver::aimOverAutopilot, Difficulty::hard, true},
                    RoundTrip{"keysOverAutopilot12", 23, 12, 1500, Driver::keysOverAutopilot, Difficulty::normal, false},
                    RoundTrip{"takeover12", 9, 12, 1500, Driver::takeover, Difficulty::normal, false},
                    RoundTrip{"easy16", 9, 16, 1500, Driver::autopilot, Difficulty::easy, false}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// A replay whose input was changed plays a different match: the first stored hash after the
// change no longer matches, and the check says where. The autopilot's frames count too: turned into
// a stick held one way, they play another match.
TEST(ReplayCheck, ChangedInputPartsAtAStoredHash) {
  for (const Driver driver : {Driver::keys, Driver::autopilot}) {
    Recorded rec = record(23, 12, 1000, driver);
    ASSERT_EQ(autopilotFrames(rec.replay) > 0, driver == Driver::autopilot);
    for (size_t i = 100; i < rec.replay.frames.size(); ++i) {
      rec.replay.frames[i].autopilotMove = false;
      rec.replay.frames[i].move = {1.0f, 0.0f};
      rec.replay.frames[i].movePressed = true;
    }
    const ReplayCheck check = verifyReplay(rec.replay);
    EXPECT_FALSE(check.matched);
    EXPECT_NE(check.error.find("parts from the recording at frame 250"), std::string::npos) << check.error;
  }
}

// The same bytes under another format number, with the checksum made good again.
std::string asFormat(std::string bytes, uint16_t format) {
  bytes[8] = char(format & 0xff);
  bytes[9] = char(format >> 8);
  const uint32_t crc = engine::crc32Of(std::string_view(bytes).substr(0, bytes.size() - 4));
  for (size_t i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = char(crc >> (8 * i) & 0xff);
  return bytes;
}

// Format 1 kept every stick value in the layout format 2 still has: such a file plays, while one
// that claims the autopilot's frames under format 1 is refused.
TEST(ReplayFile, FormatOneStillPlays) {
  const Recorded keys = record(23, 12, 600, Driver::keys);
  const engine::Result<Replay> old = decodeReplay(asFormat(encodeReplay(keys.replay), 1));
  ASSERT_TRUE(old) << old.error();
  EXPECT_EQ(old->format, 1);
  EXPECT_EQ(old->frames, keys.replay.frames);
  const ReplayCheck check = verifyReplay(*old);
  EXPECT_TRUE(check.matched) << check.error;

  const Recorded pilot = record(23, 12, 300, Driver::autopilot);
  ASSERT_GT(autopilotFrames(pilot.replay), 0);
  EXPECT_EQ(decodeReplay(asFormat(encodeReplay(pilot.replay), 1)).error(), "the replay's input is damaged");
}

TEST(ReplayFile, DamagedFilesAreRefusedWithTheirReason) {
  const Recorded rec = record(5, 8, 300, Driver::autopilot);
  const std::string good = encodeReplay(rec.replay);
  ASSERT_TRUE(decodeReplay(good));

  std::string altered = good;
  altered[30] = char(altered[30] ^ 0x01);  // inside the body: the seed or the build id
  ASSERT_EQ(kReplayFormat, 2);
  std::string foreign = good;
  foreign[8] = char(kReplayFormat + 1);
  std::string formatZero = good;
  formatZero[8] = 0;
  // The autopilot's frames in a match it did not play: nothing would steer them.
  Replay noPilot = rec.replay;
  noPilot.autopilot = false;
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
      {"foreign version", foreign, "replay format 3; this game reads formats 1 to 2"},
      {"format zero", formatZero, "replay format 0; this game reads formats 1 to 2"},
      {"autopilot frames without the autopilot", encodeReplay(noPilot), "input is damaged"},
      {"other build", encodeReplay(otherBuild), "recorded by game build sim0-"},
      {"bytes past the end", trailing, "past its end"},
  };
  for (const auto& c : cases) {
    const engine::Result<Replay> read = decodeReplay(c.bytes);
    EXPECT_FALSE(read) << c.name;
    EXPECT_NE(read.error().find(c.says), std::string::npos) << c.name << ": " << read.error();
  }
}

TEST(ReplayFile, WrittenAtomicallyAndPrunedOldestFirst) {
  TempDir dir;
  const Recorded rec = record(5, 8, 100, Driver::autopilot);
  for (int i = 0; i < 5; ++i) {
    Replay replay = rec.replay;
    replay.createdUnix = 1000 + i;
    replay.placement = i + 1;
    const fs::path file = dir.path / ("m" + std::to_string(i) + ".kreplay");
    const engine::Result<void> written = writeReplayFile(file, replay);
    ASSERT_TRUE(written) << written.error();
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
  const engine::Result<Replay> read = readReplayFile(saved[0].file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->fromGame);
  EXPECT_EQ(read->frames.size(), 700u);
  EXPECT_EQ(read->startFrame, 3);
  EXPECT_EQ(read->robots, 8);
  const ReplayCheck check = verifyReplay(*read);
  EXPECT_TRUE(check.matched) << check.error;
  EXPECT_EQ(check.hashesChecked, int(read->hashes.size()));
}

// A battle of the scene flow with the autopilot, keys on the aim stick: the game's recorder keeps
// the autopilot's frames as its own, and they play again to every hash.
TEST(GameReplayRecorder, TheAutopilotsFramesPlayAgain) {
  TempDir dir;
  {
    engine::World world({.seed = 41});
    world.steps(20, 0.0173f);
    BattleSetup setup = battleSetup();
    setup.computerRobots = 7;
    setup.autopilot = true;
    setup.replaySlot = true;
    setup.replayDir = dir.path;
    registerBattleScene(world, setup);
    world.loadSceneNow(kBattleSceneIndex);
    for (int frame = 1; frame <= 800; ++frame) {
      if (frame == 2 && gameConfigs::ins) gameConfigs::ins->isStartingGame = true;
      if (engine::Entity* holder = world.findWithTag("joystickWeapon")) {
        holder->get<engine::ui::Joystick>()->setExternal(frame % 200 < 50 ? glm::vec2(1, 0) : glm::vec2(0.0f));
      }
      world.step(kFrameSeconds);
      if (gameReplayRecorder* recorder = gameReplayRecorder::active.get()) recorder->afterStep(kFrameSeconds);
    }
  }
  const std::vector<ReplayEntry> saved = listReplays(dir.path);
  ASSERT_EQ(saved.size(), 1u);
  const engine::Result<Replay> read = readReplayFile(saved[0].file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->autopilot);
  EXPECT_GT(autopilotFrames(*read), 700);
  const ReplayCheck check = verifyReplay(*read);
  EXPECT_TRUE(check.matched) << check.error;
  EXPECT_EQ(check.hashesChecked, int(read->hashes.size()));
}

}  // namespace
}  // namespace kestrune::content

namespace kestrune::content {
namespace {

// The killcam's fall: the frame the match was decided against the player, and the robot credited
// with the kill; the killcam covers the seconds before it.
TEST(ReplayKillcam, FindsTheFallAndTheAttacker) {
  const Recorded rec = record(11, 30, 6000, Driver::autopilot);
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
