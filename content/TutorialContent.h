#pragma once
// The first-run tutorial of the battle scene, from content/data/tutorial.json: the overlay with
// its text panel and the arrows at the two controls, and a tutorial object that holds the
// player's robot, a capture point with a better robot to take over, an enemy robot and their
// markers, all close together in a spot that is free in every map layout. The tutorial lists
// the regular battle's start button, drop-in, supplies, result dialog and zone as the parts it
// switches off, and the HUD canvas's group as the interface it makes transparent.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/fwd.h"

namespace kestrune::content {

struct TutorialData {
  std::string playerRobot;   // template the player starts in
  std::string offeredRobot;  // template standing on the capture point of step 2
  std::string enemyRobot;    // template of the robot to destroy in step 3
  glm::vec3 playerAt{0.0f};  // world positions
  glm::vec3 pointAt{0.0f};
  glm::vec3 enemyAt{0.0f};
  float captureSpeed = 0;    // ring fill per second of the tutorial's capture point
  float enemyHealth = 0;     // hit points of the enemy robot
  float markerHeight = 0;    // world units of the markers above their robot
};

// The embedded tutorial.json; an unreadable file is logged and gives empty data.
const TutorialData& tutorialData();

// Builds the tutorial into the battle scene, after everything it refers to has been built.
void addTutorial(engine::World& world);

}  // namespace kestrune::content
