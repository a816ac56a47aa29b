// Difficulty levels: Normal's data is the game's own tuning, the levels lean the way their names
// say, the chosen level is kept in the preferences and reaches the battle, and a level other than
// Normal plays another match from the same seed.
#include <sstream>

#include <gtest/gtest.h>

#include "battle/gameConfigs.h"
#include "content/BattleScene.h"
#include "content/DifficultyContent.h"
#include "content/Simulation.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace kestrune::content {
namespace {

TEST(Difficulty, NormalIsTheBuiltInTuningAndTheOthersLeanTheirWay) {
  const BotTuning builtIn;
  const BotTuning normal = botTuning(Difficulty::normal);
  EXPECT_EQ(normal.reactionSeconds, builtIn.reactionSeconds);
  EXPECT_EQ(normal.aimTurnRate, builtIn.aimTurnRate);
  EXPECT_EQ(normal.spreadDegrees, builtIn.spreadDegrees);
  EXPECT_EQ(normal.playerFocus, builtIn.playerFocus);
  EXPECT_EQ(normal.decisionSeconds, builtIn.decisionSeconds);
  EXPECT_EQ(normal.itemChance, builtIn.itemChance);
  EXPECT_EQ(normal.safeChance, builtIn.safeChance);
  const BotTuning easy = botTuning(Difficulty::easy);
  const BotTuning hard = botTuning(Difficulty::hard);
  EXPECT_GT(easy.reactionSeconds, normal.reactionSeconds);
  EXPECT_GT(easy.spreadDegrees, normal.spreadDegrees);
  EXPECT_LT(hard.spreadDegrees, normal.spreadDegrees);
  EXPECT_GT(hard.aimTurnRate, normal.aimTurnRate);
  EXPECT_EQ(easy.playerFocus, -1);
  EXPECT_EQ(hard.playerFocus, 1);
}

TEST(Difficulty, NamesAndThePreferenceRoundTrip) {
  for (const Difficulty level : {Difficulty::easy, Difficulty::normal, Difficulty::hard}) {
    EXPECT_EQ(parseDifficulty(difficultyName(level)), level);
  }
  EXPECT_FALSE(parseDifficulty("Hard"));
  engine::World world;
  EXPECT_EQ(storedDifficulty(world.prefs()), Difficulty::normal) << "nothing kept yet";
  storeDifficulty(world.prefs(), Difficulty::hard);
  EXPECT_EQ(storedDifficulty(world.prefs()), Difficulty::hard);
  world.prefs().setString(kDifficultyPref, "nightmare");
  EXPECT_EQ(storedDifficulty(world.prefs()), Difficulty::normal) << "an unknown text falls back";
}

// The battle takes the level kept in the preferences unless its setup names one.
TEST(Difficulty, TheBattleTakesTheKeptLevelUnlessItsSetupNamesOne) {
  for (const bool named : {false, true}) {
    engine::World world;
    storeDifficulty(world.prefs(), Difficulty::easy);
    BattleSetup setup = battleSetup();
    if (named) setup.difficulty = Difficulty::hard;
    registerBattleScene(world, setup);
    world.loadSceneNow(kBattleSceneIndex);
    ASSERT_TRUE(gameConfigs::ins);
    EXPECT_EQ(gameConfigs::ins->bots.playerFocus, named ? 1 : -1);
  }
}

TEST(Difficulty, AnotherLevelPlaysAnotherMatchFromTheSameSeed) {
  auto play = [](Difficulty level) {
    SimulationOptions options;
    options.seed = 1;  // a match in which each level's bots play differently within 30 s
    options.robots = 8;
    options.frameCap = 1500;
    options.difficulty = level;
    return playMatch(options, 0).finalHash;
  };
  const uint64_t normal = play(Difficulty::normal);
  EXPECT_EQ(play(Difficulty::normal), normal);
  EXPECT_NE(play(Difficulty::easy), normal);
  EXPECT_NE(play(Difficulty::hard), normal);
}

}  // namespace
}  // namespace kestrune::content
