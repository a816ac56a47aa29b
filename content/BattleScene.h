#pragma once
// The battle scene (build index 2): match rules with their board, the robot catalogue, the
// camera, the HUD and a few robots.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {
class World;
}

namespace kestrune::content {

constexpr int kBattleSceneIndex = 2;

// Tuning of the scene, from content/data/battle.json.
struct BattleSetup {
  std::string playerRobot;     // template name of the player's robot
  int computerRobots = 0;      // computer robots dropped in besides the player's
  float arenaMin = 0;          // world units: robots are placed in [arenaMin, arenaMax] on x and z
  float arenaMax = 0;
  glm::vec3 cameraOffset{0.0f};  // world units: camera minus followed robot
  glm::vec3 cameraEuler{0.0f};   // degrees
};

// The embedded battle.json; an unreadable file gives the logged reason and an empty setup.
BattleSetup battleSetup();

void registerBattleScene(engine::World& world);

// Stands in for the drop-in until the arena set-up exists: spawns the player's robot and the
// computer robots from the catalogue at random points of the arena and switches them to player
// and ai. Runs before the first frame of the battle, once the camera and HUD exist.
void dropInRobotsStandIn(engine::World& world, const BattleSetup& setup);

}  // namespace kestrune::content
