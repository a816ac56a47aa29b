// The battle's looks as content builds them: robots in team colours, tags facing the camera,
// the HUD laid out, the camera zoom switched on, and arena shapes given a look.
#include <algorithm>

#include <gtest/gtest.h>

#include "battle/fakenames.h"
#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "battle/robotGetter.h"
#include "content/BattleScene.h"
#include "content/Looks.h"
#include "content/Theme.h"
#include "content/RobotTemplates.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "tests/content/SeededBattle.h"
#include "presentation/AudioHandler.h"
#include "presentation/BEBillboard3D.h"
#include "presentation/flowplayer.h"
#include "presentation/groupcolor.h"
#include "presentation/minimaphandler.h"
#include "presentation/moveSound.h"

namespace kestrune {
namespace {

TEST(RobotLooks, EveryTemplateShowsItsTeamOnItsHullAndTurret) {
  engine::World world;
  // Without this check an empty template list would skip the loop and let the test pass with
  // nothing examined.
  ASSERT_FALSE(content::robotTemplates().empty());
  for (const engine::Template* tmpl : content::robotTemplates()) {
    engine::Entity& robot = world.spawn(*tmpl, {10, 0, 10});
    groupcolor* colours = robot.get<groupcolor>();
    ASSERT_NE(colours, nullptr) << tmpl->name();
    ASSERT_GE(colours->renderers.size(), 2u) << tmpl->name() << ": hull and turret";
    // The same robot is made an enemy first and the player's afterwards, with no frame in between.
    // This shows that the state change itself repaints the renderers, and that an already painted
    // robot can change sides.
    robot.get<robotController>()->setRobotState(robotState::ai);
    for (const auto& renderer : colours->renderers) {
      EXPECT_EQ(renderer->sharedMaterial, content::enemyTeamMaterial()) << tmpl->name();
    }
    robot.get<robotController>()->setRobotState(robotState::player);
    for (const auto& renderer : colours->renderers) {
      EXPECT_EQ(renderer->sharedMaterial, content::playerTeamMaterial()) << tmpl->name();
      // Robots from earlier rounds of the loop are still in the world at the same spot. The
      // ancestry check makes sure the list refers to this robot's own parts and not to those of
      // another one.
      EXPECT_TRUE(renderer->entity().isDescendantOf(robot));
    }
    engine::Entity* turret = robot.findChild("turret");
    ASSERT_NE(turret, nullptr);
    bool turretPainted = false;
    // One coloured renderer under the turret is enough, so the results are combined with or.
    // Colour on the hull alone would leave the flag false even though the list holds two
    // renderers.
    for (const auto& renderer : colours->renderers) turretPainted |= renderer->entity().isDescendantOf(*turret);
    EXPECT_TRUE(turretPainted) << tmpl->name() << ": the turret turns with its colour";
    engine::Entity* tag = robot.findChild("tag");
    ASSERT_NE(tag, nullptr);
    EXPECT_NE(tag->get<BEBillboard3D>(), nullptr);
    for (const char* part : {"name", "healthbar", "levelbar", "level"}) {
      // The assertion leaves the test when a part is missing, which keeps the next line from using
      // a null pointer.
      ASSERT_NE(tag->findChild(part), nullptr) << part;
      EXPECT_NE(tag->findChild(part)->get<engine::ui::RectLayout>(), nullptr) << part << " is laid out to be drawn";
    }
  }
  // The two team colours are told apart at a glance.
  const glm::vec4 mine = content::theme().team(content::Team::player);
  const glm::vec4 theirs = content::theme().team(content::Team::enemy);
  // The test compares channels instead of exact colours, so the theme may be retuned as long as
  // the player stays clearly blue and the enemy clearly red. A player colour with blue 0.9 and red
  // 0.2 differs by 0.7 and passes.
  EXPECT_GT(mine.b - mine.r, 0.5f);
  EXPECT_GT(theirs.r - theirs.b, 0.5f);
}

TEST(BattleLooks, SceneGetsCameraZoomSoundsHudAndMinimap) {
  engine::World world;
  // Registering has to come first: the load below finds the scene by its index.
  content::registerBattleScene(world);
  world.loadSceneNow(content::kBattleSceneIndex);
  // One frame runs before the lookups, so the checks see the scene after its first step and not
  // merely the freshly built objects.
  world.step(0.02f);
  engine::Entity* camera = world.findWithTag("MainCamera");
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(camera->get<engine::Camera>(), nullptr);
  EXPECT_TRUE(camera->get<flowplayer>()->doZoom);
  // These instance handles belong to the class and not to the world, so gameplay code can reach
  // the sounds without a lookup. The scene has to fill both of them.
  EXPECT_TRUE(AudioHandler::ins);
  EXPECT_TRUE(moveSound::ins);
  EXPECT_TRUE(moveSound::ins->source);
  // The HUD parts are looked up by name across the whole world, so renaming one in the content
  // breaks this list. A rectangle layout is required on each because an element without one has no
  // place on the screen.
  for (const char* name : {"kills", "timer", "health", "shild", "row0"}) {
    engine::Entity* e = world.findByName(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_NE(e->get<engine::ui::RectLayout>(), nullptr) << name;
  }
  EXPECT_NE(world.findObjectOfType<minimaphandler>(), nullptr);
}

TEST(BattleLooks, ArenaShapesWithoutALookGetOne) {
  engine::World world;
  // The index 9 has no meaning beyond matching the load call below. The shapes are created inside
  // the scene's build step, and the looks are added at its end, when the colliders already exist
  // to be found.
  world.registerScene({9, "shapes", [](engine::SceneBuild& build) {
                         build.step([](engine::World& w) {
                           engine::Entity& arena = w.createEntity("arena");
                           // The tag marks the root of the arena, while the child below merely has
                           // the same word as its name. It is the name that the later lookup uses.
                           arena.setTag("ground");
                           // The winding decides which way the surface faces. The edges (0, 0, 10)
                           // and (10, 0, 0) have the cross product (0, 100, 0), so the triangle
                           // points straight up; swapping two indices would turn it, and its
                           // lighting, downwards.
                           arena.createChild("ground").add<engine::MeshCollider>().setMesh(
                               {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, {0, 1, 2});
                           arena.createChild("wall").add<engine::BoxCollider>().setSize({1, 3, 20});
                           w.createEntity("crate").add<engine::BoxCollider>();  // not part of the arena
                           content::addBattleLooks(w);
                         });
                       }});
  world.loadSceneNow(9);
  engine::Entity* ground = world.findByName("ground");
  ASSERT_NE(ground, nullptr);
  const auto* groundLook = ground->get<engine::MeshRenderer>();
  ASSERT_NE(groundLook, nullptr);
  // Three indices mean the visible mesh has the collider's one triangle, so what is drawn matches
  // what is collided with.
  EXPECT_EQ(groundLook->mesh->indices().size(), 3u);
  EXPECT_GT(groundLook->mesh->vertices()[0].normal.y, 0.99f) << "lit from above";
  engine::Entity* wall = world.findByName("wall");
  ASSERT_NE(wall->findChild("look"), nullptr);
  // A box gets its look as a separate child, stretched to the collider's size. Scaling the wall
  // itself would enlarge the collider along with it.
  EXPECT_EQ(wall->findChild("look")->transform().localScale(), glm::vec3(1, 3, 20));
  // The crate has a box collider just like the wall but sits outside the tagged root, so it must
  // stay without a look child. That proves the search is limited to the arena.
  EXPECT_EQ(world.findByName("crate")->children().size(), 0u);
}

// Idle robots on capture points are nobody's: before the start they must not take the player's
// name (their tag, their point's label and the kill tables would all say "Player"), and they
// wear neither team's colour until a driver takes them over.
TEST(BattleLooks, IdleRobotsKeepTheirTemplateNameAndANeutralColourUntilTakenOver) {
  // Nothing in this test presses the start button, so the battle stays in its waiting phase, where
  // the idle robots have no driver yet.
  std::unique_ptr<engine::World> world = content::startBattle(11);
  for (int i = 0; i < 20; ++i) world->step(0.02f);  // waiting for the start button
  std::vector<std::string> templateNames;
  for (const engine::Template* tmpl : content::robotTemplates()) templateNames.push_back(tmpl->name());

  const std::vector<engine::Entity*> idle = world->findAllWithTag("itembot");
  ASSERT_EQ(idle.size(), 20u);
  int labelsChecked = 0;
  for (engine::Entity* robot : idle) {
    const robotController* rc = robot->get<robotController>();
    ASSERT_NE(rc, nullptr);
    // A robot without a driver has the state non, which is neither player nor ai; the name and
    // colour checks below depend on it.
    EXPECT_EQ(rc->botstate, robotState::non);
    EXPECT_NE(std::find(templateNames.begin(), templateNames.end(), rc->robotName), templateNames.end())
        << "idle robot called " << rc->robotName;
    EXPECT_EQ(robot->get<fakenames>(), nullptr);
    // The tag's text is compared with the controller's name, so a label filled in too early or
    // from another source would show up even when the name itself is right.
    const engine::ui::Text* tag = robot->findChild("tag")->findChild("name")->get<engine::ui::Text>();
    EXPECT_EQ(tag->text, rc->robotName) << "its name tag";
    for (const auto& renderer : robot->get<groupcolor>()->renderers) {
      EXPECT_EQ(renderer->sharedMaterial, content::idleRobotMaterial()) << rc->robotName;
    }
  }
  for (const robotGetter* point : world->findObjectsOfType<robotGetter>()) {
    // Points lacking a robot or a label are skipped, which on its own could hide a broken setup.
    // The count after the loop closes that gap: 20 labels must have been compared, as many as
    // there are idle robots.
    if (!point->itembot || !point->robotname) continue;
    EXPECT_EQ(point->robotname->text, point->itembot->get<robotController>()->robotName) << "the point's label";
    ++labelsChecked;
  }
  EXPECT_EQ(labelsChecked, 20);

  // Only the player's own robot carries the player's name; the fighters keep theirs.
  int calledPlayer = 0;
  // Fighters carry a different tag from the idle robots, so this search does not see the robots
  // checked above. Exactly one match also rules out a battle in which nobody got the name.
  for (engine::Entity* robot : world->findAllWithTag("robot")) {
    if (robot->get<robotController>()->robotName == "Player") ++calledPlayer;
  }
  EXPECT_EQ(calledPlayer, 1);

  // Taken over by a computer robot, an idle body shows the enemies' colour.
  robotController* taken = idle.front()->get<robotController>();
  // This changes a robot in the list, so it has to come after the loops that expect a neutral one.
  taken->setRobotState(robotState::ai);
  for (const auto& renderer : taken->get<groupcolor>()->renderers) {
    EXPECT_EQ(renderer->sharedMaterial, content::enemyTeamMaterial());
  }
  const glm::vec4 grey = content::theme().team(content::Team::idle);
  // The gap between the strongest and the weakest channel measures how colourful the shade is. A
  // grey of (0.50, 0.55, 0.52) has a gap of 0.05 and passes, whereas a team colour exceeds 0.5.
  EXPECT_LT(std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b}), 0.1f) << "no team hue";
}

}  // namespace
}  // namespace kestrune
