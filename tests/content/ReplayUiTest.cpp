// The player's replays: the result dialog offers "Replay" after every match and "Killcam" only
// after a fall to a robot's fire, each asks the window for its stretch of the match, and a
// playback leaves the waiting battle and its dialog as they were; a playback stops where its
// hashes stop matching and says so; the menu's list shows the kept replays newest first, a page
// at a time, with unreadable files in their rows; pruning removes the oldest.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "battle/eliminationLog.h"
#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/playerName.h"
#include "battle/robotController.h"
#include "content/FrontEndScreens.h"
#include "content/GameReplayRecorder.h"
#include "content/Replay.h"
#include "content/ReplayList.h"
#include "content/ReplayWindow.h"
#include "content/Simulation.h"
#include "engine/core/World.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "frontend/DialogFixture.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/UIDialogMessage.h"

namespace kestrune::content {
namespace {

namespace fs = std::filesystem;
using screens::kFrame;

using kestrune::tests::TempDir;

bool shown(const engine::Ref<engine::Entity>& e) { return e && e->activeInHierarchy(); }

std::shared_ptr<engine::RenderDevice> headlessDevice() { return engine::headlessDevice(engine::WindowSettings{}); }

// The game's battle (its own scene set, which records every match) played to its end: a win, a
// fall to the zone's kind of damage (no robot credited), or a fall to a robot's fire.
enum class Ending { win, fellToZone, fellToRobot };

class FinishedBattle {
 public:
  explicit FinishedBattle(Ending ending) {
    kestrune::testing::resetDialogFlags();
    world.prefs().setInt("tut", 1);
    registerScenes(world);
    world.loadSceneNow(kBattleSceneIndex);
    step();
    dialog = world.findObjectOfType<UIDialogBattleResult>(true);
    if (!dialog || !gameConfigs::ins) return;
    gameConfigs::ins->isStartingGame = true;
    for (int i = 0; i < 600 && driven(true).empty(); ++i) step();
    if (driven(true).empty()) return;
    dialog->checkendgame();  // it sees the player's robot in the match
    if (ending == Ending::fellToRobot) {
      engine::Entity& attacker = driven(false).front()->entity();
      attackerName = attacker.get<robotController>()->robotName;
      eliminationLog::noteKill(attacker, attackerName, playerName(world.prefs()));
    }
    for (int i = 0; i < 120 && !shown(dialog->uibutton); ++i) {
      for (healthScript* health : driven(ending != Ending::win)) health->takeBulletDamage(1e6f);
      step();
      dialog->checkendgame();
    }
    world.time().setTimeScale(0.0f);
    for (int i = 0; i < 150; ++i) step();  // the dialog's elements pop in on real time
  }
  ~FinishedBattle() { kestrune::testing::resetDialogFlags(); }

  void step() {
    world.step(kFrame);
    if (gameReplayRecorder* recorder = gameReplayRecorder::active.get()) recorder->afterStep(kFrame);
  }
  std::vector<healthScript*> driven(bool player) {
    std::vector<healthScript*> found;
    for (engine::Entity* robot : world.findAllWithTag("robot")) {
      const auto* rc = robot->get<robotController>();
      auto* health = robot->get<healthScript>();
      if (rc && health && (rc->botstate == robotState::player) == player) found.push_back(health);
    }
    return found;
  }

  engine::World world;
  UIDialogBattleResult* dialog = nullptr;
  std::string attackerName;
};

struct DialogCase {
  const char* name;
  Ending ending;
  bool killcam;
};

class ResultReplayButtons : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ResultReplayButtons, ReplayAfterEveryMatchKillcamAfterAFallToARobot) {
  const DialogCase& c = GetParam();
  FinishedBattle battle(c.ending);
  ASSERT_NE(battle.dialog, nullptr);
  ASSERT_TRUE(shown(battle.dialog->uibutton)) << "the match came to its end";
  EXPECT_TRUE(shown(battle.dialog->replayButton));
  EXPECT_EQ(shown(battle.dialog->killcamButton), c.killcam);
  EXPECT_EQ(shown(battle.dialog->watchButton), c.ending != Ending::win);
  const gameReplayRecorder* recorder = gameReplayRecorder::active.get();
  ASSERT_NE(recorder, nullptr);
  EXPECT_TRUE(recorder->saved()) << "the replay was complete when the dialog showed";
  EXPECT_EQ(recorder->replay.placement, battle.dialog->result().placed);

  // Replay asks the window for the whole match.
  EXPECT_FALSE(replayRequested());
  battle.dialog->replayButton->get<engine::ui::Button>()->click();
  std::optional<ReplayRequest> whole = takeReplayRequest();
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->replay.frames.size(), recorder->replay.frames.size());
  EXPECT_EQ(whole->options.fromFrame, 0);
  EXPECT_EQ(whole->options.toFrame, 0);
  EXPECT_TRUE(whole->options.endsByItself);
  EXPECT_FALSE(replayRequested()) << "taken once";
}

INSTANTIATE_TEST_SUITE_P(Endings, ResultReplayButtons,
                         ::testing::Values(DialogCase{"win", Ending::win, false},
                                           DialogCase{"fellToTheZone", Ending::fellToZone, false},
                                           DialogCase{"fellToARobot", Ending::fellToRobot, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The killcam covers the last eight seconds before the fall, on the attacker; played (here
// headless) it gives the battle back as it was: the same dialog with the same figures, and the
// battle's own handles.
TEST(ResultKillcam, PlaysTheSecondsBeforeTheFallAndGivesTheDialogBack) {
  FinishedBattle battle(Ending::fellToRobot);
  ASSERT_TRUE(shown(battle.dialog->killcamButton));
  const gameReplayRecorder* recorder = gameReplayRecorder::active.get();
  ASSERT_GT(recorder->fallFrame, 0);
  EXPECT_EQ(recorder->fallKiller, battle.attackerName);
  battle.dialog->killcamButton->get<engine::ui::Button>()->click();
  const std::optional<ReplayRequest> killcam = takeReplayRequest();
  ASSERT_TRUE(killcam);
  EXPECT_EQ(killcam->options.followRobot, battle.attackerName);
  EXPECT_EQ(killcam->options.toFrame, recorder->fallFrame);
  double seconds = 0;
  for (int f = killcam->options.fromFrame; f < killcam->options.toFrame; ++f) seconds += killcam->replay.frames[size_t(f)].frameSeconds;
  if (killcam->options.fromFrame > 0) EXPECT_NEAR(seconds, kKillcamSeconds, 2.0 * kFrame);

  const BattleOutcome before = battle.dialog->result();
  gameConfigs* configs = gameConfigs::ins.get();
  const ReplayPlayed played = playReplayOn(headlessDevice(), killcam->replay, killcam->options);
  EXPECT_FALSE(played.quit);
  EXPECT_LE(played.frames, killcam->options.toFrame);
  // The battle waited: its handles, its dialog and its figures are as they were.
  EXPECT_EQ(gameConfigs::ins.get(), configs);
  EXPECT_EQ(gameReplayRecorder::active.get(), recorder);
  EXPECT_TRUE(UIDialogMessage::isModalShow);
  battle.step();
  EXPECT_TRUE(shown(battle.dialog->uibutton));
  EXPECT_EQ(battle.dialog->result().placed, before.placed);
  EXPECT_EQ(battle.dialog->result().kills, before.kills);
  EXPECT_TRUE(shown(battle.dialog->killcamButton));
}

// A recorded match plays to its end; one whose stored hash does not match stops at that frame
// and says where, rather than show another match.
TEST(ReplayPlayback, StopsWhereTheHashesStopMatching) {
  TempDir dir;
  SimulationOptions sim;
  sim.seed = 5;
  sim.robots = 8;
  sim.frameCap = 600;
  sim.autopilot = true;
  sim.recordDir = dir.path;
  playMatch(sim, 0);
  engine::Result<Replay> read = readReplayFile(dir.path / "5-normal.kreplay");
  ASSERT_TRUE(read) << read.error();
  Replay replay = *read;
  ASSERT_GE(replay.hashes.size(), 3u);

  const ReplayPlayed sound = playReplayOn(headlessDevice(), replay, {});
  EXPECT_EQ(sound.mismatch, "");
  EXPECT_EQ(sound.frames, int(replay.frames.size()));
  EXPECT_EQ(sound.hashesChecked, int(replay.hashes.size()));

  const int parted = int(replay.hashes[1].first);
  replay.hashes[1].second ^= 1;
  const ReplayPlayed other = playReplayOn(headlessDevice(), replay, {});
  EXPECT_NE(other.mismatch.find("at frame " + std::to_string(parted)), std::string::npos) << other.mismatch;
  EXPECT_EQ(other.frames, parted) << "nothing after the frame that parted is played";
}

// ---- the replay list ----------------------------------------------------------------------

TEST(ReplayList, NewestFirstWithUnreadableFilesListedAndPrunedOldestFirst) {
  TempDir dir;
  ASSERT_TRUE(screens::writeSampleReplays(dir.path));  // eight matches an hour apart, then a damaged file
  std::ofstream(dir.path / "notes.txt") << "not a replay, and not listed";
  std::vector<ReplayEntry> entries = listReplays(dir.path);
  ASSERT_EQ(entries.size(), size_t(screens::kSampleReplays + 1));
  EXPECT_EQ(entries[0].file.filename(), "damaged.kreplay");
  EXPECT_EQ(entries[0].error, "not a replay file");
  for (size_t i = 1; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].error, "") << i;
    EXPECT_EQ(entries[i].replay.placement, int(2 + screens::kSampleReplays - i)) << "newest first, row " << i;
  }
  EXPECT_NE(replayRowText(entries[0]).find("cannot be played"), std::string::npos);
  EXPECT_NE(replayRowText(entries[1]).find("#9 of 30   1 kill   Normal"), std::string::npos) << replayRowText(entries[1]);

  pruneReplays(dir.path, 4);
  entries = listReplays(dir.path);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].file.filename(), "damaged.kreplay");
  EXPECT_EQ(entries[3].replay.placement, 7) << "the oldest went first";
  EXPECT_FALSE(fs::exists(dir.path / "match-0.kreplay"));
  EXPECT_TRUE(fs::exists(dir.path / "notes.txt"));
}

class MenuWorld {
 public:
  MenuWorld() {
    kestrune::testing::resetDialogFlags();
    world.addSystem(std::make_unique<engine::RenderSystem>(world, std::make_unique<engine::NullRenderDevice>(glm::ivec2(1280, 720))));
  }
  ~MenuWorld() { kestrune::testing::resetDialogFlags(); }
  bool open() {
    return screens::openScreen(world, screens::Screen::replays, [this] { world.step(kFrame); });
  }
  engine::World world;
};

TEST(ReplayList, PagesRowsPlaysThemAndSaysWhyAFileCannotBePlayed) {
  MenuWorld menu;
  ASSERT_TRUE(menu.open());
  ReplayListPanel* list = menu.world.findObjectOfType<ReplayListPanel>();
  ASSERT_NE(list, nullptr);
  auto rowShown = [&](int i) { return list->rows[size_t(i)]->entity().activeInHierarchy(); };
  EXPECT_EQ(list->pages(), 2);
  EXPECT_TRUE(shown(list->pager));
  EXPECT_EQ(list->pageLabel->text, "Page 1 of 2");
  for (int i = 0; i < kReplayRowsPerPage; ++i) EXPECT_TRUE(rowShown(i)) << i;
  list->showPage(1);
  EXPECT_EQ(list->pageLabel->text, "Page 2 of 2");
  EXPECT_TRUE(rowShown(2));
  EXPECT_FALSE(rowShown(3)) << "nine replays: three on the second page";
  list->showPage(5);
  EXPECT_EQ(list->page(), 1) << "paging stops at the last page";

  // The oldest replay's file was removed since the list was read (the fixture removes the whole
  // directory): pressing its row says why, and plays nothing.
  list->rows[2]->click();
  EXPECT_FALSE(replayRequested());
  menu.world.step(kFrame);
  EXPECT_TRUE(UIDialogMessage::InShowing);
}

TEST(ReplayList, ARowPlaysItsReplayAndEscapeCloses) {
  TempDir dir;
  ASSERT_TRUE(screens::writeSampleReplays(dir.path));
  MenuWorld menu;
  SceneSettings settings;
  settings.replayDir = dir.path;
  registerScenes(menu.world, settings);
  menu.world.prefs().setInt("tut", 1);
  menu.world.prefs().setInt("rulesAccepted", 1);
  menu.world.loadSceneNow(kMenuSceneIndex);
  for (int i = 0; i < 60; ++i) menu.world.step(kFrame);
  ReplayListPanel& list = openReplayList(menu.world, dir.path);
  menu.world.step(kFrame);
  list.rows[1]->click();  // the newest match
  const std::optional<ReplayRequest> request = takeReplayRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->replay.placement, 9);
  EXPECT_TRUE(request->options.endsByItself);

  list.rows[0]->click();  // the damaged file
  EXPECT_FALSE(replayRequested());
  menu.world.step(kFrame);
  EXPECT_TRUE(UIDialogMessage::InShowing) << "the damaged file says why";
  UIDialogMessage::Hide();
  for (int i = 0; i < 30; ++i) menu.world.step(kFrame);
  ASSERT_FALSE(UIDialogMessage::InShowing);

  menu.world.input().tapKey(engine::Key::escape);
  menu.world.step(kFrame);
  menu.world.step(kFrame);
  EXPECT_EQ(menu.world.findObjectOfType<ReplayListPanel>(), nullptr) << "Escape closed the list";
  EXPECT_FALSE(UIDialogMessage::InShowing) << "and did not ask to leave the game";
}

}  // namespace
}  // namespace kestrune::content
