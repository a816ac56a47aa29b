/*
 * Builds a scene that tests run against and keeps raw pointers to its components, so a test can
 * set fields and read results directly. A RobotSpec becomes a template through makeTemplate, and
 * spawnRobot creates an entity from it; the build function fills in the components, so a test gets
 * a robot that is already configured. A test then advances the match itself by stepping the world
 * in units of kFrame.
 */
#pragma once
// A small battle world: the match rules with a three-row board and the player's row, the camera
// follower tagged "MainCamera" and the HUD tagged "uihelper", plus robots built from templates
// the test describes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/newaimovment.h"
#include "ai/playerMovment.h"
#include "battle/fakenames.h"
#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "tests/battle/WeaponRecord.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "presentation/flowplayer.h"
#include "presentation/groupcolor.h"
#include "presentation/uihelperScript.h"

namespace kestrune::testing {

// One second is 50 steps, so 45 steps are 0.9 s.
constexpr float kFrame = 0.02f;  // seconds


// Tests override only the fields they care about with designated initializers, which must follow
// the order in which the fields are declared here.
struct RobotSpec {
  robotState state = robotState::non;
  robotType rarity = robotType::common;
  std::vector<Weapons> weapons{makeWeapon(10, 5, 2, 0.4f), makeWeapon(10, 5, 2, 0.4f)};
  bool withNames = true;
  std::string templateName = "bot";
};

class BattleFixture : public ::testing::Test {
 protected:
  void SetUp() override { buildScene(); }

  void buildScene() {
    engine::Entity& rules = world.createEntity("gameConfigs");
    configs = &rules.add<gameConfigs>();
    // Rows are added from the top place down: index 0 shows place #1, and boardTexts returns them
    // in that order.
    for (int i = 0; i < 3; ++i) {
      engine::ui::Text& row = rules.createChild("row" + std::to_string(i)).add<engine::ui::Text>();
      configs->uiInGameTable.emplace_back(row);
    }
    // The text sits on a child of the row object; tests read visibility from the parent and the
    // words from the child.
    playerRowObject = &rules.createChild("playerRow");
    playerRow = &playerRowObject->createChild("text").add<engine::ui::Text>();
    configs->playerTable = playerRow;

    engine::Entity& cameraObject = world.createEntity("camera");
    cameraObject.setTag("MainCamera");
    camera = &cameraObject.add<flowplayer>();
    camera->offset = {-10.0f, 20.0f, -10.0f};

    // The battle scene always has the move stick; without it the player's movement switches off.
    engine::Entity& stickObject = world.createEntity("joystickMove");
    stickObject.setTag("joystickMove");
    moveStick = &stickObject.add<engine::ui::Joystick>();

    engine::Entity& hudObject = world.createEntity("hud");
    hudObject.setTag("uihelper");
    hud = &hudObject.add<uihelperScript>();
  }

  // The build function captures desc by value because it can run after the caller's temporary spec
  // is gone. Templates are held by pointer, so the returned reference stays valid when the vector
  // grows.
  const engine::Template& makeTemplate(const RobotSpec& desc) {
    templates.push_back(std::make_unique<engine::Template>(desc.templateName, [desc](engine::Entity& root) {
      root.setTag("robot");
      robotController& rc = root.add<robotController>();
      rc.botstate = desc.state;
      rc.robottype = desc.rarity;
      rc.health = 100;
      rc.weapons = desc.weapons;
      root.add<healthScript>();
      root.add<playerMovment>();
      root.add<newaimovment>();
      root.add<groupcolor>();
      if (desc.withNames) {
        fakenames& names = root.add<fakenames>();
        names.playername = root.createChild("tag").add<engine::ui::Text>();
      }
    }));
    return *templates.back();
  }

  // The dereference relies on makeTemplate adding a robotController to the root. Each call makes a
  // new template, so two robots with equal specs still have different source templates.
  robotController& spawnRobot(const RobotSpec& desc = {}, glm::vec3 position = glm::vec3(0.0f)) {
    return *world.spawn(makeTemplate(desc), position).get<robotController>();
  }

  std::vector<std::string> boardTexts() const {
    std::vector<std::string> texts;
    for (const auto& row : configs->uiInGameTable) texts.push_back(row->text);
    return texts;
  }

  // Members are destroyed in reverse order of declaration, so this must stay above world.
  std::vector<std::unique_ptr<engine::Template>> templates;  // outlive the world's entities
  engine::World world;
  // These pointers do not own anything: they are null until buildScene runs and dangle once their
  // entity is destroyed.
  gameConfigs* configs = nullptr;
  engine::Entity* playerRowObject = nullptr;
  engine::ui::Text* playerRow = nullptr;
  flowplayer* camera = nullptr;
  engine::ui::Joystick* moveStick = nullptr;
  uihelperScript* hud = nullptr;
};

}  // namespace kestrune::testing
