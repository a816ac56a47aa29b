#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/autopilot.h"
#include "battle/gameConfigs.h"
#include "battle/jumpingScript.h"
#include "battle/robotGetter.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "content/ClickAt.h"
#include "content/LoaderScene.h"
#include "content/MenuScene.h"
#include "content/Scenes.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/net/TestHttpServer.h"
#include "engine/prefs/Prefs.h"
#include "engine/system/Advertising.h"
#include "engine/system/Application.h"
#include "engine/system/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "frontend/DialogFixture.h"
#include "frontend/GameSettings.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/levelLoader.h"
#include "frontend/robotchanger.h"
#include "online/tutMenuScript.h"
#include "online/mainnet.h"
#include "presentation/uihelperScript.h"

namespace kestrune::content {
namespace {

using engine::Entity;
namespace ui = engine::ui;

constexpr float kFrame = 1.0f / 60.0f;

// The whole game's scenes in a headless world, started as the app starts it.
class Scenes : public ::testing::Test {
 protected:
  Scenes() {
    kestrune::testing::resetDialogFlags();
    engine::system::setLauncher([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.at(1));
      return true;
    });
  }
  ~Scenes() override {
    engine::system::setLauncher(nullptr);
    kestrune::testing::resetDialogFlags();
  }

  void start(const SceneSettings& settings = {}) {
    registerScenes(world, settings);
    world.loadSceneNow(kLoaderSceneIndex);
  }
  void seconds(float s) { world.steps(int(s / kFrame + 0.5f), kFrame); }
  // Steps until the active scene is `index`, at most `limit` seconds; false when it never came.
  bool runUntilScene(int index, float limit = 5.0f) {
    for (float t = 0; t < limit && world.activeSceneIndex() != index; t += kFrame) world.step(kFrame);
    return world.activeSceneIndex() == index;
  }
  // A named UI element of the active scenes (first in creation order).
  Entity& element(const std::string& name) {
    Entity* e = world.findByName(name);
    if (!e) throw std::runtime_error("no element " + name);
    return *e;
  }
  void click(const std::string& name) { element(name).get<ui::Button>()->click(); }
  std::string textOf(const std::string& name) { return element(name).get<ui::Text>()->text; }

  std::vector<std::string> opened;
  engine::World world;
};

// ---- scene flow ---------------------------------------------------------------------------

TEST_F(Scenes, FromProcessStartThroughMenuBattleAndBackToTheMenu) {
  // The first-run offer and the player id belong to other parts of the menu: this player has
  // finished the tutorial and has an id.
  world.prefs().setInt("tut", 1);
  world.prefs().setInt("myid", 4711);
  auto expectAccountKept = [&] {
    EXPECT_EQ(world.prefs().getInt("tut"), 1);
    EXPECT_EQ(world.prefs().getInt("myid"), 4711);
  };

  start();
  // Process start: scene 0 with the loader, which moves on to the menu.
  ASSERT_EQ(world.activeSceneIndex(), 0);
  ASSERT_TRUE(levelLoader::ins);
  levelLoader* loader = levelLoader::ins.get();
  EXPECT_EQ(engine::system::targetFrameRate(), 60);
  EXPECT_FALSE(world.prefs().hasKey("rulesAccepted"));
  ASSERT_TRUE(runUntilScene(kMenuSceneIndex));
  EXPECT_EQ(loader->loadtext->text, "100%");
  EXPECT_FLOAT_EQ(loader->progressbar->fillAmount, 1.0f);
  seconds(0.5f);
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  EXPECT_EQ(world.prefs().getInt("rulesAccepted"), 1) << "the rules are shown at the first start";
  EXPECT_TRUE(element("RulesPanel").activeSelf());
  expectAccountKept();

  // The player names the robot and presses play.
  ui::InputField& name = *element("playerName").get<ui::InputField>();
  name.setText("Rex-1");
  click("saveName");
  EXPECT_EQ(world.prefs().getString("playerName"), "Rex-1");
  click("play");
  EXPECT_TRUE(UIDialogMessage::isModalShow) << "the loader pops in over the menu";
  ASSERT_TRUE(runUntilScene(kLoaderSceneIndex, 1.0f));
  ASSERT_TRUE(runUntilScene(kBattleSceneIndex, 3.0f));
  EXPECT_EQ(levelLoader::ins.get(), loader) << "one loader for the whole process";
  EXPECT_EQ(world.findObjectsOfType<levelLoader>(true).size(), 1u);
  seconds(0.5f);
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  expectAccountKept();

  // The battle: the player outlives every computer robot.
  UIDialogBattleResult* results = world.findObjectOfType<UIDialogBattleResult>(true);
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(gameConfigs::ins);
  std::vector<Entity*> others;
  for (Entity* robot : world.findAllWithTag("robot")) {
    if (robot->get<robotController>()->botstate != robotState::player) others.push_back(robot);
  }
  ASSERT_FALSE(others.empty());
  for (Entity* robot : others) {
    gameConfigs::ins->KilledBot(robot->get<robotController>()->robotName);
    world.destroy(*robot);
  }
  seconds(5.5f);
  ASSERT_TRUE(results->uibutton->activeSelf());
  EXPECT_EQ(results->textTitle->text, "Victory");
  EXPECT_EQ(results->UIendtable[0]->text, "#1 Rex - kills: 1") << "the saved name, up to its '-'";
  expectAccountKept();

  // OK goes straight to scene 0, and from there the loader leads to the menu, not into the
  // battle it was last sent to.
  results->uibutton->get<ui::Button>()->click();
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  ASSERT_TRUE(runUntilScene(kLoaderSceneIndex, 0.1f));
  ASSERT_TRUE(runUntilScene(kMenuSceneIndex, 3.0f));
  EXPECT_EQ(levelLoader::ins.get(), loader);
  EXPECT_EQ(loader->loadtext->text, "100%");
  seconds(0.5f);
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  EXPECT_EQ(world.findByName("RulesPanel"), nullptr) << "the rules are not shown again";
  EXPECT_EQ(world.prefs().getString("playerName"), "Rex-1");
  EXPECT_EQ(element("playerName").get<ui::InputField>()->text, "Rex-1") << "the field shows the saved name";
  expectAccountKept();
}

void clickAt(engine::World& world, const std::string& name, glm::vec2 at = {0.5f, 0.5f}) {
  kestrune::testing::clickAt(world, name, at, kFrame);
}

// A returning player goes the whole way with real input only: the menu's play button and the
// battle's START button are clicked where they are drawn, the autopilot plays the player's robot
// and the match ends by the game's own rules. The battle is small (four robots, a fast zone with
// hard damage) so that the whole flow takes a few seconds in the debug build.
TEST_F(Scenes, AReturningPlayerPlaysAWholeMatchOnAutopilotAndReturnsToTheMenu) {
  world.prefs().setInt("tut", 1);
  world.prefs().setInt("myid", 4711);
  world.prefs().setInt("rulesAccepted", 1);
  world.prefs().setString("playerName", "Rex-1");
  auto expectAccountKept = [&](const char* stop) {
    SCOPED_TRACE(stop);
    EXPECT_EQ(world.prefs().getInt("tut"), 1);
    EXPECT_EQ(world.prefs().getInt("myid"), 4711);
    EXPECT_EQ(world.prefs().getInt("rulesAccepted"), 1);
    EXPECT_EQ(world.prefs().getString("playerName"), "Rex-1");
  };
  SceneSettings settings;
  settings.autopilot = true;
  BattleSetup small = battleSetup();
  small.computerRobots = 3;
  small.zone.shrinkspeed = 10;
  small.zone.zoneDamage = 80;
  settings.battle = small;
  engine::log::Capture log;
  start(settings);

  // Process start → loader → menu.
  ASSERT_EQ(world.activeSceneIndex(), kLoaderSceneIndex);
  ASSERT_TRUE(runUntilScene(kMenuSceneIndex));
  seconds(0.5f);
  EXPECT_FALSE(UIDialogMessage::InShowing) << "no greeting for a returning player";
  EXPECT_EQ(world.findByName("RulesPanel"), nullptr) << "the rules were accepted before";
  EXPECT_EQ(element("playerName").get<ui::InputField>()->text, "Rex-1");
  expectAccountKept("menu");

  // Play, clicked where the button is: the loader pops in and carries on into the battle.
  clickAt(world, "play");
  EXPECT_TRUE(UIDialogMessage::isModalShow) << "the loader pops in over the menu";
  ASSERT_TRUE(runUntilScene(kLoaderSceneIndex, 1.0f));
  ASSERT_TRUE(runUntilScene(kBattleSceneIndex, 3.0f));
  expectAccountKept("battle");
  EXPECT_EQ(world.findByName("tutorial overlay"), nullptr) << "a regular battle";
  ASSERT_EQ(world.findObjectsOfType<autopilot>().size(), 1u);
  jumpingScript* drop = world.findObjectOfType<jumpingScript>();
  ASSERT_NE(drop, nullptr);
  seconds(0.5f);
  ASSERT_TRUE(drop->startui->activeSelf());
  ASSERT_TRUE(gameConfigs::ins);
  EXPECT_FALSE(gameConfigs::ins->isStartingGame) << "nothing starts before START";
  seconds(1.0f);
  EXPECT_FALSE(gameConfigs::ins->isStartingGame) << "the battle waits for the player";
  // The movement hint's text lies over the lower left of the button and takes presses there: the
  // finger goes to its upper part.
  clickAt(world, "start", {0.5f, 0.8f});
  EXPECT_TRUE(gameConfigs::ins->isStartingGame) << "START was taken: the countdown runs";

  // The match: nobody but the game's own rules ends it.
  UIDialogBattleResult* results = world.findObjectOfType<UIDialogBattleResult>(true);
  ASSERT_NE(results, nullptr);
  int driven = 0;
  for (float t = 0; t < 120.0f && !results->uibutton->activeSelf(); t += kFrame) {
    world.step(kFrame);
    if (gameConfigs::ins->isGameStarted && driven == 0) driven = int(world.findAllWithTag("robot").size());
  }
  ASSERT_TRUE(results->uibutton->activeSelf()) << "the match ended within 120 s";
  EXPECT_TRUE(gameConfigs::ins->isGameStarted);
  EXPECT_EQ(driven, 4) << "the player's robot and three computer robots";
  const BattleOutcome outcome = results->result();
  ASSERT_GE(outcome.placed, 1);
  ASSERT_LE(outcome.placed, driven);
  // The table holds every driven robot once, the winner last; the dialog shows it from the top.
  const auto& table = gameConfigs::ins->endTable;
  ASSERT_EQ(int(table.size()), driven) << "every robot has its place";
  const std::string playerRow = "Rex - kills: ";
  const size_t playerIndex = size_t(outcome.placed - 1);
  ASSERT_LT(playerIndex, results->UIendtable.size());
  const std::string shown = results->UIendtable[playerIndex]->text;
  EXPECT_EQ(shown.rfind("#" + std::to_string(outcome.placed) + " " + playerRow, 0), 0u) << shown;
  EXPECT_EQ(table.at(table.size() - size_t(outcome.placed)).first, "Rex-1");
  if (outcome.won) {
    EXPECT_EQ(outcome.placed, 1);
    EXPECT_EQ(results->textTitle->text, "Victory");
    EXPECT_TRUE(world.findAllWithTag("robot").size() == 1u) << "only the player's robot is left";
  } else {
    EXPECT_EQ(results->textTitle->text, "You are placed #" + std::to_string(outcome.placed));
    // Robots still standing and those eliminated after the player (within the same second of
    // checks) are above it.
    EXPECT_LE(int(world.findAllWithTag("robot").size()), outcome.placed - 1);
  }
  EXPECT_EQ(results->kills->text, std::to_string(outcome.kills));
  EXPECT_EQ(world.findObjectOfType<uihelperScript>()->kills->text, std::to_string(outcome.kills));
  // Without a server the game says once that the match is not reported, and stores nothing.
  EXPECT_EQ(log.count("reportMatch: no web client"), 1u);
  expectAccountKept("result");

  // OK, clicked where it is drawn once its pop-in is over → loader → menu.
  seconds(3.0f);
  clickAt(world, "uibutton");
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  ASSERT_TRUE(runUntilScene(kLoaderSceneIndex, 0.1f));
  ASSERT_TRUE(runUntilScene(kMenuSceneIndex, 3.0f));
  EXPECT_EQ(levelLoader::ins->loadtext->text, "100%");
  seconds(0.5f);
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  EXPECT_FALSE(UIDialogMessage::InShowing);
  EXPECT_EQ(world.findObjectsOfType<autopilot>().size(), 0u) << "the autopilot went with the battle";
  EXPECT_EQ(element("playerName").get<ui::InputField>()->text, "Rex-1");
  expectAccountKept("menu again");
}

TEST_F(Scenes, ALossAlsoLeadsBackToTheMenu) {
  world.prefs().setInt("tut", 1);
  world.prefs().setInt("myid", 4711);
  start();
  ASSERT_TRUE(runUntilScene(kMenuSceneIndex));
  // The battle entered directly (as the first-run offer may): OK still ends in the menu.
  world.loadScene(kBattleSceneIndex);
  ASSERT_TRUE(runUntilScene(kBattleSceneIndex, 0.1f));
  seconds(5.5f);  // the first check has seen the player's robot
  for (Entity* robot : world.findAllWithTag("robot")) {
    if (robot->get<robotController>()->botstate == robotState::player) {
      gameConfigs::ins->KilledBot(robot->get<robotController>()->robotName);
      world.destroy(*robot);
    }
  }
  seconds(1.0f);
  UIDialogBattleResult* results = world.findObjectOfType<UIDialogBattleResult>(true);
  ASSERT_TRUE(results->uibutton->activeSelf());
  EXPECT_EQ(results->textTitle->text.rfind("You are placed #", 0), 0u);
  results->uibutton->get<ui::Button>()->click();
  ASSERT_TRUE(runUntilScene(kLoaderSceneIndex, 0.1f));
  ASSERT_TRUE(runUntilScene(kMenuSceneIndex, 3.0f));
  EXPECT_EQ(levelLoader::ins->loadtext->text, "100%");
  world.step(kFrame);
  EXPECT_EQ(world.findByName("RulesPanel"), nullptr) << "the rules are not shown at a later start";
  EXPECT_EQ(world.prefs().getInt("tut"), 1);
  EXPECT_EQ(world.prefs().getInt("myid"), 4711);
}

// The first start: the menu shows the rules, then greets the player and sends them into the
// tutorial battle, which ends in the menu with the tutorial recorded.
TEST_F(Scenes, AFirstStartPlaysTheTutorialBattleAndReturnsToTheMenu) {
  start();
  ASSERT_TRUE(runUntilScene(kMenuSceneIndex));
  seconds(2.0f);
  ASSERT_NE(world.findByName("RulesPanel"), nullptr);
  EXPECT_TRUE(element("RulesPanel").activeInHierarchy()) << "the rules come first";
  EXPECT_FALSE(UIDialogMessage::InShowing) << "nothing covers them while they are open";
  clickAt(world, "close");  // the rules panel's OK, where it is drawn
  seconds(0.5f);
  EXPECT_EQ(world.findByName("RulesPanel"), nullptr);
  ASSERT_TRUE(UIDialogMessage::InShowing) << "the greeting";
  EXPECT_EQ(UIDialogMessage::instance->Title->text, "Tutorial");
  Entity* answer = nullptr;
  for (Entity* b : UIDialogMessage::instance->trButtons->entity().children()) {
    if (!b->destroyPending()) answer = b;
  }
  ASSERT_NE(answer, nullptr);
  answer->get<ui::Button>()->click();
  ASSERT_TRUE(runUntilScene(kLoaderSceneIndex, 2.0f));
  ASSERT_TRUE(runUntilScene(kBattleSceneIndex, 3.0f));

  // The tutorial battle: one robot, driven by the player, without the regular start.
  world.step(kFrame);
  const std::vector<Entity*> robots = world.findAllWithTag("robot");
  ASSERT_EQ(robots.size(), 1u) << "no drop-in";
  Entity* first = robots[0];
  EXPECT_EQ(first->get<robotController>()->botstate, robotState::player);
  ASSERT_TRUE(gameConfigs::ins);
  EXPECT_EQ(gameConfigs::ins->playerBot.get(), first);
  EXPECT_FALSE(gameConfigs::ins->isStartingGame);
  EXPECT_TRUE(element("tutorial overlay").activeSelf());
  jumpingScript* drop = world.findObjectOfType<jumpingScript>(true);
  ASSERT_NE(drop, nullptr);
  EXPECT_FALSE(drop->entity().activeSelf());
  EXPECT_FALSE(drop->startui->activeSelf()) << "no start button";
  EXPECT_FLOAT_EQ(element("canvas").get<ui::CanvasGroup>()->alpha, 0.0f);
  EXPECT_EQ(textOf("tuttext").rfind("Welcome to Kestrune", 0), 0u);
  seconds(1.0f);
  EXPECT_EQ(world.findWithTag("zone"), nullptr) << "the zone is off";
  EXPECT_EQ(world.findObjectsOfType<robotGetter>().size(), 0u) << "the capture point waits for step 2";

  EXPECT_TRUE(element("taphint").activeSelf()) << "the welcome says how to go on";
  world.input().tapKey(engine::Key::enter);  // as a tap does
  world.step(kFrame);
  EXPECT_EQ(textOf("tuttext").rfind("You can change your robot", 0), 0u);
  EXPECT_EQ(world.findByName("taphint"), nullptr) << "no tap goes on in step 2";
  // The arrow at the move control goes while the control is held.
  ui::Joystick& moveStick = *world.findWithTag("joystickMove")->get<ui::Joystick>();
  EXPECT_TRUE(element("arrowleft").activeSelf());
  moveStick.press({0.0f, 1.0f});
  world.step(kFrame);
  EXPECT_EQ(world.findByName("arrowleft"), nullptr) << "hidden while held";
  moveStick.release();
  world.step(kFrame);
  EXPECT_TRUE(element("arrowleft").activeSelf());
  // Step 2: the player steers the robot with the move stick onto the capture point, stops short of
  // the robot standing on it, and waits there until it has taken it over.
  const std::vector<robotGetter*> points = world.findObjectsOfType<robotGetter>();
  ASSERT_EQ(points.size(), 1u);
  Entity* offered = points[0]->itembot.get();
  ASSERT_NE(offered, nullptr);
  const glm::vec3 point = points[0]->transform().position();
  const engine::Transform& camera = world.findWithTag("MainCamera")->transform();
  const glm::vec3 ahead = glm::normalize(camera.forward() * glm::vec3(1, 0, 1));
  const glm::vec3 right = glm::normalize(camera.right() * glm::vec3(1, 0, 1));
  auto groundDistance = [&] { return glm::length((point - first->transform().position()) * glm::vec3(1, 0, 1)); };
  const float startDistance = groundDistance();
  float walked = 0;
  for (; walked < 6.0f && groundDistance() > 2.6f; walked += kFrame) {
    const glm::vec3 way = glm::normalize((point - first->transform().position()) * glm::vec3(1, 0, 1));
    moveStick.press({glm::dot(way, right), glm::dot(way, ahead)});
    world.step(kFrame);
  }
  moveStick.release();
  ASSERT_LE(groundDistance(), 2.6f) << "walked from " << startDistance << " for " << walked << " s";
  for (float t = 0; t < 5.0f && first->activeSelf(); t += kFrame) world.step(kFrame);
  ASSERT_FALSE(first->activeSelf()) << "the old body is hidden once the robot is taken over";
  EXPECT_EQ(first->tag(), "itembot");
  EXPECT_EQ(offered->tag(), "robot");
  EXPECT_EQ(offered->get<robotController>()->botstate, robotState::player);
  EXPECT_EQ(textOf("tuttext"), "destroy the enemy robot, drag the right control to aim and shoot");
  EXPECT_EQ(world.findByName("arrowleft"), nullptr) << "the move hint goes with step 2";
  ui::Joystick& aimStick = *world.findWithTag("joystickWeapon")->get<ui::Joystick>();
  EXPECT_TRUE(element("arrowright").activeSelf());
  // The robot just taken over fires on its own at the enemy beside it, but the step waits for the
  // player to have read it and tried the aim control.
  std::vector<Entity*> enemies;
  for (Entity* robot : world.findAllWithTag("robot")) {
    if (robot != offered) enemies.push_back(robot);
  }
  ASSERT_EQ(enemies.size(), 1u);
  engine::Ref<Entity> enemy = enemies[0];
  seconds(6.0f);
  ASSERT_TRUE(enemy) << "the enemy outlasts the automatic fire until the player aims";
  EXPECT_GT(element("hud").get<uihelperScript>()->damage, 0.0f) << "though the player's guns hit it";
  EXPECT_EQ(textOf("tuttext"), "destroy the enemy robot, drag the right control to aim and shoot");
  aimStick.press({1.0f, 0.0f});
  world.step(kFrame);
  EXPECT_EQ(world.findByName("arrowright"), nullptr) << "hidden while held";
  aimStick.release();
  world.step(kFrame);
  EXPECT_TRUE(element("arrowright").activeSelf());

  // Step 3: once aimed, the turret aims and fires on its own at the enemy next to the point.
  for (float t = 0; t < 8.0f && enemy; t += kFrame) world.step(kFrame);
  ASSERT_FALSE(enemy) << "the enemy robot is destroyed";
  EXPECT_GT(element("hud").get<uihelperScript>()->damage, 0.0f) << "by the player's guns";
  world.step(kFrame);
  EXPECT_EQ(textOf("tuttext"), "ok, i think you are ready to be the last robot alive");
  EXPECT_EQ(world.findByName("arrowright"), nullptr) << "the aim hint goes with step 3";
  EXPECT_FALSE(world.prefs().hasKey("tut"));
  EXPECT_FALSE(world.findObjectOfType<UIDialogBattleResult>()) << "no match result in the tutorial";

  // The last tap (Space here): "tut" is stored and the loader leads back to the menu.
  EXPECT_TRUE(element("taphint").activeSelf());
  world.input().tapKey(engine::Key::space);
  world.step(kFrame);
  EXPECT_EQ(world.prefs().getInt("tut"), 1);
  ASSERT_TRUE(runUntilScene(kLoaderSceneIndex, 1.0f));
  ASSERT_TRUE(runUntilScene(kMenuSceneIndex, 3.0f));
  seconds(0.5f);
  EXPECT_FALSE(UIDialogMessage::InShowing) << "no greeting once the tutorial is done";
  EXPECT_EQ(world.prefs().getInt("tut"), 1);

  // A later battle is a regular one.
  world.loadScene(kBattleSceneIndex);
  ASSERT_TRUE(runUntilScene(kBattleSceneIndex, 0.1f));
  world.step(kFrame);
  EXPECT_EQ(world.findByName("tutorial overlay"), nullptr);
  EXPECT_EQ(world.findByName("tutorial"), nullptr);
  EXPECT_GT(world.findAllWithTag("robot").size(), 1u) << "the drop-in ran";
  EXPECT_TRUE(world.findObjectOfType<jumpingScript>()->startui->activeSelf());
  EXPECT_FLOAT_EQ(element("canvas").get<ui::CanvasGroup>()->alpha, 1.0f);
}

// ---- loader ---------------------------------------------------------------------------------

TEST_F(Scenes, TheLoaderSceneHoldsTheWebClientWithItsIndicatorsWhenAServerIsSet) {
  engine::testing::TestHttpServer server;
  SceneSettings settings;
  settings.serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  start(settings);
  ASSERT_TRUE(mainnet::ins);
  EXPECT_EQ(mainnet::ins->serverUrl, settings.serverUrl);
  for (const engine::Ref<Entity>* indicator : {&mainnet::ins->wifi, &mainnet::ins->nonet, &mainnet::ins->loadnet}) {
    ASSERT_TRUE(*indicator);
    EXPECT_FALSE((*indicator)->activeSelf());
  }
  EXPECT_EQ(mainnet::ins->wifi->name(), "wifi");
  EXPECT_EQ(mainnet::ins->nonet->name(), "nonet");
  EXPECT_EQ(mainnet::ins->loadnet->name(), "loadnet");
}

TEST_F(Scenes, WithoutAServerTheLoaderMakesNoWebClient) {
  start();
  EXPECT_FALSE(mainnet::ins);
  EXPECT_TRUE(levelLoader::ins);
}

// ---- menu -----------------------------------------------------------------------------------

class Menu : public Scenes {
 protected:
  void SetUp() override {
    SceneSettings settings;
    settings.googleGameID = "1234567";
    // A returning player: no first-run greeting or rules panel in the way.
    world.prefs().setInt("tut", 1);
    world.prefs().setInt("myid", 4711);
    world.prefs().setInt("rulesAccepted", 1);
    start(settings);
    ASSERT_TRUE(runUntilScene(kMenuSceneIndex));
    seconds(1.0f);
  }
};

TEST_F(Menu, TheRobotBrowserShowsTheCatalogueAndPagesWithItsButtons) {
  robotchanger* browser = world.findObjectOfType<robotchanger>();
  ASSERT_NE(browser, nullptr);
  ASSERT_GE(browser->copies().size(), 2u);
  const std::string first = textOf("botname");
  EXPECT_FALSE(first.empty());
  for (const char* stat : {"bottype", "bothitpoint", "botdamage", "botdps", "botspeed", "botRange"}) {
    EXPECT_FALSE(textOf(stat).empty()) << stat;
  }
  click("nextBot");
  EXPECT_EQ(browser->current(), 1);
  click("prevBot");
  click("prevBot");
  EXPECT_EQ(browser->current(), int(browser->copies().size()) - 1);
}

TEST_F(Menu, ButtonsReachTheirPromptsAndLinks) {
  click("ratingButton");
  ASSERT_TRUE(UIDialogMessage::InShowing);
  EXPECT_EQ(UIDialogMessage::instance->Message->text, "If you like this game please rate it");
  EXPECT_EQ(UIDialogMessage::instance->Title->text, "Rate");
  seconds(0.1f);
  UIDialogMessage::Hide();
  seconds(0.5f);

  click("moreGames");
  click("storePage");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "market://search?q=pub:Lumbrisk");
  EXPECT_EQ(opened[1].rfind("market://details?id=", 0), 0u);

  const size_t before = element("rules").children().size();
  click("rulesButton");
  EXPECT_EQ(element("rules").children().size(), before + 1);
}

TEST_F(Menu, TheBackKeyAsksToExitAndTheStandByToolsRan) {
  world.input().pressBack();
  world.step(kFrame);
  ASSERT_TRUE(UIDialogMessage::InShowing);
  EXPECT_EQ(UIDialogMessage::instance->Message->text, "Do you want to exit the game?");

  EXPECT_EQ(world.findByName("fps"), nullptr) << "the frame-rate counter is off until the player turns it on";
  GameSettings withCounter = GameSettings::load(world.prefs());
  withCounter.showFps = true;
  withCounter.save(world.prefs());
  applySettings(world, withCounter);
  seconds(1.1f);
  EXPECT_EQ(textOf("fps"), "60") << "the frame rate is written once a second";
  auto& ads = engine::system::Advertising::of(world);
  EXPECT_TRUE(ads.isInitialized());
  EXPECT_EQ(ads.gameId(), "1234567");
  int cells = 0;
  for (const auto& e : world.entities()) cells += e->name() == "TestCell" && !e->destroyPending();
  EXPECT_EQ(cells, 4) << "the grid builder with its defaults";
}

// ---- layout -----------------------------------------------------------------------------------

bool intersects(const ui::Rect& a, const ui::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Every pair of active siblings under `parent` that carry a layout rectangle must lie apart and
// inside the parent.
void expectApart(const Entity& parent, const ui::Rect& bounds) {
  std::vector<const Entity*> placed;
  for (const Entity* child : parent.children()) {
    if (child->activeSelf() && !child->destroyPending() && child->get<ui::RectLayout>()) placed.push_back(child);
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    const ui::Rect a = placed[i]->get<ui::RectLayout>()->worldRect();
    EXPECT_TRUE(a.min.x >= bounds.min.x - 0.01f && a.min.y >= bounds.min.y - 0.01f && a.max.x <= bounds.max.x + 0.01f &&
                a.max.y <= bounds.max.y + 0.01f)
        << placed[i]->name() << " leaves its parent";
    for (size_t j = i + 1; j < placed.size(); ++j) {
      EXPECT_FALSE(intersects(a, placed[j]->get<ui::RectLayout>()->worldRect()))
          << placed[i]->name() << " overlaps " << placed[j]->name();
    }
  }
}

TEST_F(Menu, NothingOverlapsAtSixteenByNineOrFourByThree) {
  Entity& canvas = element("menuCanvas");
  for (glm::vec2 resolution : {glm::vec2(1280.0f, 720.0f), glm::vec2(960.0f, 720.0f)}) {
    SCOPED_TRACE(resolution.x);
    canvas.get<ui::Canvas>()->referenceResolution = resolution;
    expectApart(canvas, {{0.0f, 0.0f}, resolution});
    for (const char* panel : {"profilePanel", "botStats"}) {
      expectApart(element(panel), element(panel).get<ui::RectLayout>()->worldRect());
    }
  }
}

TEST_F(Menu, MessageBoxAnswerButtonsStandSideBySideInTheirRow) {
  UIDialogMessage::Show("Pick one", "One,Two,Three,Four", std::string("Title"));
  world.step(kFrame);
  const Entity& row = UIDialogMessage::instance->trButtons->entity();
  size_t live = 0;
  for (const Entity* b : row.children()) live += !b->destroyPending();
  EXPECT_EQ(live, 4u);
  expectApart(row, row.get<ui::RectLayout>()->worldRect());
}

TEST(BattleDialogs, TheResultDialogIsLaidOutWithoutOverlaps) {
  kestrune::testing::resetDialogFlags();
  engine::World world;
  registerBattleScene(world);
  world.loadSceneNow(kBattleSceneIndex);
  world.step(kFrame);
  UIDialogBattleResult* results = world.findObjectOfType<UIDialogBattleResult>(true);
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->uiHS) << "reads the scene's HUD";
  EXPECT_TRUE(results->SetModal);
  EXPECT_TRUE(results->entity().activeInHierarchy()) << "active from the start, out of view";
  EXPECT_GT(results->entity().get<ui::RectLayout>()->worldRect().min.y, 720.0f);
  EXPECT_TRUE(UIDialogMessage::instance) << "the battle has its message box";
  results->_Show(true);
  world.steps(180, kFrame);  // every element has popped in
  EXPECT_FALSE(intersects(results->Dialog->get<ui::RectLayout>()->worldRect(), {{0, 720}, {1280, 10000}}));
  const Entity& panel = results->Dialog->entity();
  expectApart(panel, panel.get<ui::RectLayout>()->worldRect());
  EXPECT_GE(results->UIendtable.size(), 3u);
  EXPECT_EQ(results->uis.size(), 4u);
  kestrune::testing::resetDialogFlags();
}

}  // namespace
}  // namespace kestrune::content
