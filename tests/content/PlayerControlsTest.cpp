// The player in control of a seeded battle: pausing, leaving, watching and the colour-blind
// markers leave the match exactly as it would have been; leaving is a reported loss.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "battle/eliminationLog.h"
#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "content/BattleRun.h"
#include "content/HudContent.h"
#include "content/Looks.h"
#include "content/Theme.h"
#include "content/SeededBattle.h"
#include "content/Simulation.h"
#include "content/StateHash.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/RectLayout.h"
#include "frontend/DialogFixture.h"
#include "frontend/GameSettings.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/pauseMenu.h"
#include "frontend/settingsScreen.h"
#include "presentation/JoystickLook.h"
#include "presentation/flowplayer.h"
#include "frontend/spectator.h"
#include "presentation/teamMarkers.h"

namespace kestrune::content {
namespace {

using engine::Key;

// Worlds stepped by hand in these tests advance by this much a frame, so 50 steps make one second.
constexpr float kStep = 0.02f;
constexpr int kPausedFrames = 500;  // ten seconds of real time at 0.02 s a frame

class PlayerControls : public ::testing::Test {
 protected:
  // The reset takes no world: the dialog flags are shared by the whole process, so they are
  // cleared before a test as well as after it, and no test depends on which one ran before.
  PlayerControls() { kestrune::testing::resetDialogFlags(); }
  ~PlayerControls() override { kestrune::testing::resetDialogFlags(); }
};

// The plain and the paused match both start from these options, so the afterFrame hook is the only
// difference between them.
SimulationOptions smallMatch() {
  SimulationOptions options;
  options.seed = 11;
  options.robots = 8;
  options.frameCap = 6000;
  options.hashEvery = 100;
  return options;
}

// A whole seeded match, paused with `key` at `frame` for ten seconds of frames and resumed.
MatchRecord pausedMatch(Key key, int frame) {
  SimulationOptions options = smallMatch();
  // With frame 300 the key is tapped after frame 300, frame 301 reads it, and the checks run after
  // frame 301. The idle frames are stepped from inside the hook, directly on the world, so the
  // match's own loop does not see them.
  options.afterFrame = [key, frame](engine::World& world, int at) {
    if (at == frame) world.input().tapKey(key);  // seen in the next frame, which pauses
    if (at != frame + 1) return;
    // A failed ASSERT returns from this hook only; the match then plays on to its end or its cap.
    ASSERT_TRUE(world.paused());
    const int64_t frames = world.time().frameCount();
    const double time = world.time().time();
    world.steps(kPausedFrames, kStep);
    // Both clocks are compared exactly, the double included: a pause must add nothing at all,
    // where 500 running frames would add 500 to the count and 10 s to the time.
    EXPECT_EQ(world.time().frameCount(), frames);
    EXPECT_EQ(world.time().time(), time);
    world.input().tapKey(key);
    world.step(kStep);  // a paused frame that resumes
    EXPECT_FALSE(world.paused());
  };
  return playMatch(options, 0);
}

TEST_F(PlayerControls, APausedMatchEndsExactlyAsOneNeverPaused) {
  const MatchRecord plain = playMatch(smallMatch(), 0);
  // The match must have reached its end or its frame cap, so that the comparison below covers a
  // whole match and not one cut short.
  ASSERT_TRUE(plain.ended || plain.capped);
  for (Key key : {Key::p, Key::gamepadStart}) {
    const MatchRecord paused = pausedMatch(key, 300);
    EXPECT_EQ(toJson(paused), toJson(plain)) << engine::keyName(key);
    // The hashes along the way are compared besides the final record, so two matches that drift
    // apart and still end alike are told apart.
    EXPECT_EQ(paused.stateHashes, plain.stateHashes) << engine::keyName(key);
  }
}

// The battle scene run to the point where the player's robot is in the match.
std::unique_ptr<engine::World> battleUnderWay(uint64_t seed) {
  // The caller owns the world. Setting isStartingGame stands in for pressing START, and it has to
  // come before the 400 steps, which play 8 s of the match.
  auto world = startBattle(seed);
  if (gameConfigs::ins) gameConfigs::ins->isStartingGame = true;
  world->steps(400, kStep);
  return world;
}

TEST_F(PlayerControls, EscapeAndLostFocusPauseAndThePanelResumes) {
  auto world = battleUnderWay(5);
  auto* menu = world->findObjectOfType<pauseMenu>();
  ASSERT_NE(menu, nullptr);
  // A back press takes effect in the next step, so each press here is followed by one before
  // anything is checked. resume(), called directly at the end, needs no step.
  world->input().pressBack();
  world->step(kStep);
  EXPECT_TRUE(world->paused());
  EXPECT_TRUE(menu->panel->activeSelf());
  world->input().pressBack();
  world->step(kStep);
  EXPECT_FALSE(world->paused());
  EXPECT_FALSE(menu->panel->activeSelf());

  world->input().loseFocus();
  world->step(kStep);
  EXPECT_TRUE(world->paused()) << "a window in the background pauses";
  // Opening the settings hides the pause panel while the world stays paused. The next back press
  // therefore brings the panel back, where the same press with the panel in front resumed the
  // match.
  menu->openSettings();
  EXPECT_FALSE(menu->panel->activeSelf());
  world->input().pressBack();
  world->step(kStep);
  EXPECT_TRUE(world->paused()) << "Escape leaves the settings first";
  EXPECT_TRUE(menu->panel->activeSelf());
  menu->resume();
  EXPECT_FALSE(world->paused());
}

TEST_F(PlayerControls, LeavingIsALossAtTheCurrentPlacementAndIsReported) {
  auto world = battleUnderWay(5);
  auto* menu = world->findObjectOfType<pauseMenu>();
  auto* result = world->findObjectOfType<UIDialogBattleResult>(true);
  ASSERT_TRUE(menu && result);
  std::optional<BattleOutcome> reported;
  // Replaces the report hook, so the outcome lands in the test. It is empty until leave() reports,
  // which lets the test show that asking and then staying reports nothing.
  result->sendMatchReport = [&reported](const BattleOutcome& outcome) { reported = outcome; };
  // The count includes the player's own robot, so it is also the placement for leaving now: with 5
  // standing, 4 others remain and the player is placed 1 + 4 = 5.
  const int standing = static_cast<int>(world->findAllWithTag("robot").size());
  ASSERT_GT(standing, 2);

  menu->pause();
  menu->askLeave();
  EXPECT_TRUE(menu->confirm->activeSelf());
  EXPECT_NE(menu->confirmText->text.find("#" + std::to_string(standing)), std::string::npos) << menu->confirmText->text;
  menu->cancelLeave();
  EXPECT_TRUE(world->paused()) << "Stay keeps the match paused";
  EXPECT_FALSE(reported);

  menu->askLeave();
  // No step is taken between this call and the checks: unpausing, reporting and ending the match
  // all have to happen inside leave().
  menu->leave();
  EXPECT_FALSE(world->paused());
  ASSERT_TRUE(reported);
  EXPECT_FALSE(reported->won);
  EXPECT_EQ(reported->placed, standing);
  EXPECT_EQ(result->result().placed, standing);
  EXPECT_TRUE(result->ended());
  world->input().pressBack();
  world->step(kStep);
  EXPECT_FALSE(world->paused()) << "a match given up cannot be paused";
}

// Seed 11 with the full field: the player's robot falls after about 48 s.
constexpr uint64_t kFallSeed = 11;

// The hash of a match played `frames` past the player's fall, watching or not.
uint64_t afterTheFall(bool watch, int frames, std::string* watched = nullptr) {
  BattleRunOptions run;
  run.seed = kFallSeed;
  run.frames = 20000;
  run.autopilot = true;
  std::optional<int> fellAt;
  // Notes the first frame in which the result has ended, then lets the match run on. A fall seen
  // at frame 2400 with frames = 300 stops the run at 2700. The fellAt guard keeps Watch from being
  // pressed again in later frames.
  run.stopAfterFrame = [&](engine::World& world, int frame) {
    auto* result = world.findObjectOfType<UIDialogBattleResult>(true);
    if (!fellAt && result && result->ended()) {
      fellAt = frame;
      if (watch) {
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one returns bool.
        EXPECT_TRUE(result->watchButton && result->watchButton->activeSelf()) << "Watch stands beside OK";
        result->OnButtonWatch();
        auto* watcher = world.findObjectOfType<spectator>();
        EXPECT_TRUE(watcher && watcher->watching());
        if (watcher && watcher->target() && watched) *watched = watcher->target()->get<robotController>()->robotName;
        // Switching to another robot is part of the watched run, so the hash covers that as well
        // as the camera merely following one.
        if (watcher) watcher->next(1);
      }
    }
    return fellAt && frame >= *fellAt + frames;
  };
  uint64_t hash = 0;
  run.afterFrame = [&](engine::World& world, int frame) {
    // The hash is taken in one frame only, the same one that stops the run, so both runs are
    // compared equally far past the fall.
    if (fellAt && frame == *fellAt + frames) hash = stateHash(world);
  };
  runBattle(run);
  EXPECT_TRUE(fellAt.has_value());
  return hash;
}

TEST_F(PlayerControls, WatchingAfterTheFallNeverChangesTheMatch) {
  std::string watched;
  const uint64_t watching = afterTheFall(true, 300, &watched);
  EXPECT_FALSE(watched.empty()) << "the camera follows a robot";
  EXPECT_EQ(watching, afterTheFall(false, 300));
}

TEST_F(PlayerControls, WatchingFollowsTheKillerAndReturnsTheResult) {
  BattleRunOptions run;
  run.seed = kFallSeed;
  run.frames = 20000;
  run.autopilot = true;
  bool checked = false;
  run.stopAfterFrame = [&](engine::World& world, int) {
    auto* result = world.findObjectOfType<UIDialogBattleResult>(true);
    // Nothing is checked until the result has ended. Every check then happens within that one
    // frame's callback, whose true ends the run.
    if (!result || !result->ended()) return false;
    const int placed = result->result().placed;
    result->OnButtonWatch();
    auto* watcher = world.findObjectOfType<spectator>();
    EXPECT_TRUE(watcher && watcher->watching());
    if (!watcher) return true;
    const Elimination* fall = eliminationLog::ins ? eliminationLog::ins->of("Player") : nullptr;
    // The killer may itself have been destroyed between the player's fall and the check that ended
    // the match; the target is compared only while that robot still stands.
    if (fall && fall->killerRobot && !fall->killerRobot->destroyPending()) {
      EXPECT_EQ(watcher->target(), fall->killerRobot.get()) << "the robot that destroyed the player";
    }
    EXPECT_NE(watcher->label->text.find("Watching"), std::string::npos);
    auto* camera = world.findObjectOfType<flowplayer>();
    EXPECT_EQ(camera->player.get(), watcher->target());
    engine::Entity* first = watcher->target();
    world.input().tapKey(Key::tab);
    // This step and the one below advance the match from inside the callback, so the placement
    // read before watching is compared with one read after more play.
    world.step(kStep);
    EXPECT_NE(watcher->target(), first) << "Tab switches to another standing robot";
    world.input().pressBack();
    world.step(kStep);
    EXPECT_FALSE(watcher->watching());
    EXPECT_EQ(result->result().placed, placed) << "the placement shown does not change";
    checked = true;
    return true;
  };
  runBattle(run);
  // Fails when the run ends without the fall being seen, or when no spectator was found, since the
  // callback then never reaches its last lines.
  EXPECT_TRUE(checked);
}

TEST_F(PlayerControls, ColourBlindModeChangesLooksOnly) {
  // The one switch: markers over the robots and the teams in their colour-blind colours.
  engine::Color teams[2][2]{};
  auto hashWith = [&teams](bool colourBlind, size_t* markers) {
    BattleRunOptions run;
    run.seed = 3;
    run.frames = 900;
    run.autopilot = true;
    uint64_t hash = 0;
    run.afterFrame = [&](engine::World& world, int frame) {
      // runBattle makes the world itself, so the first chance to apply the setting is after frame
      // 1. Both runs save and apply it there, and differ only in the flag.
      if (frame == 1) {
        GameSettings s = GameSettings::load(world.prefs());
        s.colourBlind = colourBlind;
        s.save(world.prefs());
        applySettings(world, s);
      }
      if (frame == 900) {
        hash = stateHash(world);
        if (markers) *markers = world.findObjectOfType<teamMarkers>()->markerCount();
        // The first index is the mode and the second the team. Colours are copied here because the
        // materials are shared between runs: the second run would overwrite what the first one
        // left.
        teams[colourBlind][0] = playerTeamMaterial()->color;
        teams[colourBlind][1] = enemyTeamMaterial()->color;
      }
    };
    runBattle(run);
    return hash;
  };
  size_t markers = 0;
  const uint64_t shown = hashWith(true, &markers);
  EXPECT_GT(markers, 2u) << "a marker over the player's robot and each rival";
  EXPECT_EQ(shown, hashWith(false, nullptr));
  auto rgb = [](const engine::Color& c) { return glm::vec3(c.r, c.g, c.b); };
  for (int team = 0; team < 2; ++team) {
    const glm::vec3 normal = theme().team(team == 0 ? Team::player : Team::enemy, false);
    const glm::vec3 other = theme().team(team == 0 ? Team::player : Team::enemy, true);
    EXPECT_LT(glm::length(rgb(teams[0][team]) - normal), 1e-4f) << "team " << team << " in its own colour";
    EXPECT_LT(glm::length(rgb(teams[1][team]) - other), 1e-4f) << "team " << team << " in its colour-blind colour";
    // Keeps the two checks above meaningful: if a team's two colours were nearly equal, both would
    // pass even with the switch doing nothing.
    EXPECT_GT(glm::length(normal - other), 0.1f);
  }
  // The team materials outlive the worlds, so the normal colours are put back for the tests that
  // follow.
  applyTeamColours(false);
}

TEST_F(PlayerControls, TheSticksFollowTheirSettingsAtOnceEvenWhilePaused) {
  auto world = battleUnderWay(5);
  // Looks the component up anew on each call, so each check reads the layout as it is at that
  // moment.
  auto areaOf = [&world](const char* tag) { return world->findWithTag(tag)->get<engine::ui::RectLayout>(); };
  auto lookOf = [&world](const char* tag) { return world->findWithTag(tag)->get<JoystickLook>(); };
  ASSERT_EQ(areaOf("joystickMove")->anchorMin.x, 0.0f);
  ASSERT_EQ(areaOf("joystickWeapon")->anchorMin.x, 1.0f);
  auto* menu = world->findObjectOfType<pauseMenu>();
  menu->pause();
  GameSettings s = GameSettings::load(world->prefs());
  s.swapSticks = true;
  s.stickSize = 125;
  s.stickOpacity = 80;
  s.save(world->prefs());
  applySettings(*world, s);
  // This frame runs while paused, so the sticks have to pick up their new side, size and opacity
  // without match time passing.
  world->step(kStep);
  EXPECT_TRUE(world->paused());
  EXPECT_EQ(areaOf("joystickMove")->anchorMin.x, 1.0f) << "left-handed: the move stick on the right";
  EXPECT_EQ(areaOf("joystickWeapon")->anchorMin.x, 0.0f);
  // The settings are percentages: size 125 gives 1.25 times the base radius, and opacity 80 gives
  // an idle alpha of 0.8.
  EXPECT_FLOAT_EQ(lookOf("joystickMove")->radius, kJoystickRadius * 1.25f);
  EXPECT_FLOAT_EQ(lookOf("joystickMove")->idleAlpha, 0.8f);
  // Applies the default settings again, since part of what settings change, such as the team
  // colours, is not held by this world.
  applySettings(*world, GameSettings{});
}

}  // namespace
}  // namespace kestrune::content
