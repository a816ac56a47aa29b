// The real battle scene with walking robots: a seeded match where the computer robots and the
// autopilot's robot move about, stay finite and inside the arena.
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "ai/autopilot.h"
#include "ai/newaimovment.h"
#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "combat/turretController.h"
#include "content/BattleRun.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Joystick.h"

namespace kestrune::content {
namespace {

BattleSetup smallMatch() {
  BattleSetup setup = battleSetup();
  setup.computerRobots = 7;
  return setup;
}

// One robot's path since frame 1. A robot whose reference becomes empty keeps its last values and
// still counts in the totals.
struct Track {
  engine::Ref<engine::Entity> robot;
  glm::vec3 early{0.0f};
  float travelled = 0;  // world units on the ground, added up frame by frame
  glm::vec3 last{0.0f};
};

// Runs a seeded match and watches it through a callback on each frame. The callback records the
// latest fault as text instead of asserting, because a gtest ASSERT inside it would leave only the
// callback and not the test.
TEST(BattleWalk, RobotsAndTheAutopilotsRobotMoveAndStayInTheArena) {
  BattleRunOptions run;
  run.seed = 5;
  run.frames = 900;  // 18 s
  run.setup = smallMatch();
  run.autopilot = true;
  std::map<const engine::Entity*, Track> tracks;
  const engine::Entity* player = nullptr;
  std::string fault;
  int aimedFrames = 0;
  int stuckDecisions = 0;
  run.afterFrame = [&](engine::World& world, int frame) {
    // Robots are collected once, at frame 1, so any that appear later are not tracked.
    if (frame == 1) {
      player = gameConfigs::ins ? gameConfigs::ins->playerBot.get() : nullptr;
      for (engine::Entity* robot : world.findAllWithTag("robot")) {
        tracks[robot] = {robot, robot->transform().position(), 0, robot->transform().position()};
      }
    }
    for (auto& [key, track] : tracks) {
      if (!track.robot) continue;
      const glm::vec3 p = track.robot->transform().position();
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) fault = "a position is not finite";
      if (p.x < 0 || p.x > 200 || p.z < 0 || p.z > 200) fault = "a robot left the arena";
      // Height is left out, so falling or landing does not count as walking.
      track.travelled += glm::length(glm::vec2(p.x - track.last.x, p.z - track.last.z));
      track.last = p;
    }
    // Read on the last frame, while the callback still has the world; the sum is reported as a
    // property and not checked.
    if (frame == run.frames) {
      for (engine::Entity* robot : world.findAllWithTag("robot")) {
        if (const newaimovment* bot = robot->get<newaimovment>()) stuckDecisions += bot->stuckDecisions();
      }
    }
    // The raw pointer is compared with the current playerBot before it is used, so the code below
    // never follows it once the match refers to another robot or to none.
    const bool playerDriven = player != nullptr && gameConfigs::ins && gameConfigs::ins->playerBot.get() == player;
    if (frame == 400 && playerDriven) {
      // Bring a computer robot into the turret's range, so the aim stick has a target.
      for (auto& [key, track] : tracks) {
        if (key == player || !track.robot) continue;
        track.robot->transform().setPosition(player->transform().position() + glm::vec3(6, 0.5f, 0));
        // Resetting last keeps the jump itself out of travelled.
        track.last = track.robot->transform().position();
        break;
      }
    }
    // While the player's turret holds a target it fires on its own: the autopilot leaves the aim
    // stick alone, as a player who never touches it does.
    if (playerDriven) {
      const turretController* turret = player->getInChildren<turretController>();
      engine::Entity* holder = world.findWithTag("joystickWeapon");
      const engine::ui::Joystick* aim = holder ? holder->get<engine::ui::Joystick>() : nullptr;
      if (aim && aim->pressed()) fault = "the autopilot touched the aim stick";
      if (turret && turret->enemy) {
        ++aimedFrames;
        // A target and a silent turret in the same frame count as a fault, so firing has to start
        // by the time this callback sees the target.
        if (!turret->isshooting) fault = "the turret holds a target but does not fire";
        if (turret->steeredByStick()) fault = "the aim stick steers the turret";
      }
    }
  };
  runBattle(run);
  EXPECT_TRUE(fault.empty()) << fault;
  ASSERT_NE(player, nullptr);
  // Seven computer robots from smallMatch plus the player's own.
  ASSERT_EQ(tracks.size(), 8u);
  int movers = 0;
  float travelled = 0;
  for (const auto& [key, track] : tracks) {
    const glm::vec3 d = track.last - track.early;
    // Net distance from the first position, unlike travelled: a robot that circles back to its
    // start adds to travelled but is no mover.
    if (glm::length(glm::vec2(d.x, d.z)) > 5.0f) ++movers;
    travelled += track.travelled;
  }
  RecordProperty("movers", movers);
  RecordProperty("meanTravelled", int(travelled / float(tracks.size())));
  EXPECT_GE(movers, 6) << "most robots got somewhere in 18 s";
  EXPECT_GT(tracks[player].travelled, 10.0f) << "the autopilot walked the player's robot";
  // The turret checks above run only while a target is held, so with a count of zero they would
  // have passed without testing anything.
  EXPECT_GT(aimedFrames, 0) << "the turret held a target at some time";
  RecordProperty("aimedFrames", aimedFrames);
  RecordProperty("stuckDecisions", stuckDecisions);
}

// The same seed and setup with the autopilot left off, for 300 frames (6 s at the 0.02 s per frame
// of the test above). The player's robot should then stay where it landed.
TEST(BattleWalk, WithoutTheAutopilotThePlayersRobotStands) {
  BattleRunOptions run;
  run.seed = 5;
  run.frames = 300;
  run.setup = smallMatch();
  const engine::Entity* player = nullptr;
  glm::vec3 first{0.0f}, last{0.0f};
  run.afterFrame = [&](engine::World&, int frame) {
    if (frame == 1 && gameConfigs::ins) player = gameConfigs::ins->playerBot.get();
    // Once playerBot is no longer the robot from frame 1, both positions stay as last recorded.
    if (player == nullptr || !gameConfigs::ins || gameConfigs::ins->playerBot.get() != player) return;
    if (frame == 100) first = player->transform().position();  // landed by then
    last = player->transform().position();
  };
  runBattle(run);
  ASSERT_NE(player, nullptr);
  // Compares frame 100 with the last recorded frame on the ground plane; half a unit leaves room
  // for small shifts without input.
  EXPECT_LT(glm::length(glm::vec2(last.x - first.x, last.z - first.z)), 0.5f);
}

}  // namespace
}  // namespace kestrune::content
