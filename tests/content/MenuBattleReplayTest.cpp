// Every kind of match records a replay that verifies headless in a fresh world: above all a battle
// the game starts from its menu, in the world that ran the loader and the menu before it (the
// menu's robot display had bodies in the physics simulation), which must play exactly as the
// same seed does in a fresh process.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "battle/gameConfigs.h"
#include "content/BattleRun.h"
#include "content/GameReplayRecorder.h"
#include "content/MenuScene.h"
#include "content/Replay.h"
#include "content/WindowRun.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Joystick.h"
#include "engine/input/Input.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/levelLoader.h"
#include "frontend/tutBattleScript.h"

namespace kestrune::content {
namespace {

namespace fs = std::filesystem;

using kestrune::tests::TempDir;

constexpr int kBattleFrames = 560;  // past the second stored hash (every 250 frames)

// Keyboard-like input on both sticks (the aim stick too), set the way keys and the mouse set them.
void turnSticks(engine::World& world, int frame) {
  const float a = float(frame) * 0.013f;
  for (const auto& [tag, phase] : {std::pair{"joystickMove", 0.0f}, std::pair{"joystickWeapon", 1.7f}}) {
    engine::Entity* holder = world.findWithTag(tag);
    if (engine::ui::Joystick* stick = holder ? holder->get<engine::ui::Joystick>() : nullptr) {
      stick->setExternal(frame % 400 < 300 ? glm::vec2(std::cos(a + phase), std::sin(a + phase)) : glm::vec2(0.0f));
    }
  }
}

// A window's uneven frames, seconds.
float frameSeconds(int frame) { return frame % 3 == 0 ? 0.025f : 0.0166f; }

// The whole game, headless: loader, menu, then PLAY (the loader carries the game into the battle),
// which is played and left.
void playFromTheMenu(const fs::path& replayDir) {
  WindowRunOptions options;
  options.seed = 42;
  options.headless = true;
  options.wholeGame = true;
  options.scenes.replayDir = replayDir;
  BattleWindow game(options);
  game.world().prefs().setInt("tut", 1);  // the first-run tutorial is done
  for (int i = 0; i < 2000 && game.world().activeSceneIndex() != kMenuSceneIndex; ++i) game.frame(0.0167f);
  ASSERT_EQ(game.world().activeSceneIndex(), kMenuSceneIndex);
  for (int i = 0; i < 120; ++i) game.frame(0.0167f);  // the player looks at the menu a while
  engine::PhysicsSystem* physics = game.world().system<engine::PhysicsSystem>();
  ASSERT_TRUE(physics && physics->simulation().bodyCount() > 0) << "the case needs a menu with bodies";
  ASSERT_TRUE(levelLoader::ins);
  levelLoader::ins->loadscene(kBattleSceneIndex);
  for (int i = 0; i < 2000 && !gameReplayRecorder::active; ++i) game.frame(0.0167f);
  ASSERT_TRUE(gameReplayRecorder::active);
  for (int frame = 1; frame <= kBattleFrames; ++frame) {
    if (frame == 30 && gameConfigs::ins) gameConfigs::ins->isStartingGame = true;  // START
    turnSticks(game.world(), frame);
    game.frame(frameSeconds(frame));
  }
}  // closing the game leaves the battle, which saves its replay

// A counted battle in the window (--frames N), headless here.
void playACountedBattle(const fs::path& replayDir) {
  WindowRunOptions options;
  options.seed = 43;
  options.headless = true;
  options.pressStart = true;
  options.scenes.replayDir = replayDir;
  options.scenes.pruneReplays = false;
  BattleWindow game(options);
  for (int frame = 1; frame <= kBattleFrames; ++frame) {
    turnSticks(game.world(), frame);
    game.frame(0.02f);
  }
  if (gameReplayRecorder* recorder = gameReplayRecorder::active.get()) recorder->finish();
}

// The headless battle (--headless), pressed start at frame 1.
void playHeadless(const fs::path& replayDir) {
  BattleRunOptions run;
  run.seed = 44;
  run.frames = kBattleFrames;
  run.recordDir = replayDir;
  run.afterFrame = [](engine::World& world, int frame) { turnSticks(world, frame); };
  runBattle(run);
}

struct MatchKind {
  const char* name;
  void (*play)(const fs::path&);
};

class RecordedMatch : public testing::TestWithParam<MatchKind> {};

TEST_P(RecordedMatch, VerifiesInAFreshWorld) {
  TempDir dir;
  GetParam().play(dir.path);
  const std::vector<ReplayEntry> saved = listReplays(dir.path);
  ASSERT_EQ(saved.size(), 1u);
  const engine::Result<Replay> read = readReplayFile(saved[0].file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->robots, 30);
  EXPECT_NE(read->startFrame, 0) << "the start was pressed";
  EXPECT_EQ(read->frames.size(), size_t(kBattleFrames));
  ASSERT_GE(read->hashes.size(), 2u) << "hashes at 250 and 500 at least";
  const ReplayCheck check = verifyReplay(*read);
  EXPECT_TRUE(check.matched) << check.error;
  EXPECT_EQ(check.hashesChecked, int(read->hashes.size()));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RecordedMatch,
                         testing::Values(MatchKind{"FromTheMenu", playFromTheMenu},
                                         MatchKind{"CountedWindowBattle", playACountedBattle},
                                         MatchKind{"Headless", playHeadless}),
                         [](const testing::TestParamInfo<MatchKind>& info) { return std::string(info.param.name); });


// A new player's first battle, the tutorial: its lessons move on with taps and Enter, which the
// replay keeps beside the sticks, so the lessons and what follows from them play the same again.
TEST(RecordedTutorial, ItsPressesAreKeptAndItVerifiesInAFreshWorld) {
  TempDir dir;
  int stepsReached = 0;
  {
    WindowRunOptions options;
    options.seed = 45;
    options.headless = true;
    options.wholeGame = true;
    options.scenes.replayDir = dir.path;
    BattleWindow game(options);
    game.world().prefs().setInt("rulesAccepted", 1);  // the rules were read: the greeting comes next
    for (int i = 0; i < 3000 && !gameReplayRecorder::active; ++i) {
      if (UIDialogMessage::InShowing && i % 60 == 59) UIDialogMessage::Hide();  // the greeting, answered
      game.frame(0.0167f);
    }
    ASSERT_TRUE(gameReplayRecorder::active) << "the tutorial battle began";
    for (int frame = 1; frame <= kBattleFrames; ++frame) {
      if (frame % 90 == 0) game.world().input().tapKey(engine::Key::enter);
      turnSticks(game.world(), frame);
      game.frame(frameSeconds(frame));
    }
    if (const tutBattleScript* tutorial = game.world().findObjectOfType<tutBattleScript>()) stepsReached = tutorial->step();
  }
  EXPECT_GE(stepsReached, 2) << "the presses moved the lessons on";
  const std::vector<ReplayEntry> saved = listReplays(dir.path);
  ASSERT_EQ(saved.size(), 1u);
  const engine::Result<Replay> read = readReplayFile(saved[0].file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->tutorial);
  int presses = 0;
  for (const PlayerInput& frame : read->frames) presses += frame.continuePressed ? 1 : 0;
  EXPECT_GT(presses, 0) << "the lessons' presses are in the replay";
  const ReplayCheck check = verifyReplay(*read);
  EXPECT_TRUE(check.matched) << check.error;
  EXPECT_EQ(check.hashesChecked, int(read->hashes.size()));
}

}  // namespace
}  // namespace kestrune::content
