/*
 * Plays out the end of a battle by hand and checks the verdict, the placement table, the figures
 * and the way back to the menu. Tests add robots, credit their kills to the match rules and
 * destroy them; the dialog's repeating check then notices the end and shows the result. The dialog
 * works from the rules object, the HUD and the robots in the world, so HUD figures must be set
 * before the check that ends the match. Some tests skip the check and call _Show directly.
 */
#include "DialogFixture.h"

#include <cmath>

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "content/UiBuilders.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/prefs/Prefs.h"
#include "engine/system/Advertising.h"
#include "engine/ui/CanvasGroup.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/levelLoader.h"
#include "presentation/uihelperScript.h"

namespace kestrune::testing {
namespace {

// A battle without arena: the match rules, the HUD and the result dialog as the battle scene
// builds it, and robots that the test adds and destroys by hand.
class BattleResult : public DialogFixture {
 protected:
  BattleResult() {
    // Gives the OK button a scene 0 to load. Its single entity, "loader", is how a test recognises
    // that the scene was built.
    world.registerScene({0, "loader", [](engine::SceneBuild& b) { b.step([](World& w) { w.createEntity("loader"); }); }});
    configs = &world.createEntity("gameConfigs").add<gameConfigs>();
    Entity& hudObject = world.createEntity("hud");
    hudObject.setTag("uihelper");
    hud = &hudObject.add<uihelperScript>();
    hud->kills = &hudObject.createChild("kills").add<ui::Text>();
    hud->kills->text = "0";
    // The builder is handed only the world, so the dialog has to find the rules and the HUD there;
    // both are set up first.
    dialog = &content::buildBattleDialogs(world);
  }

  // A driven robot (tag "robot") or an idle one on a capture point (tag "itembot").
  Entity& addRobot(const std::string& name, robotState state = robotState::ai, int killCount = 1,
                   const char* tag = "robot") {
    Entity& e = world.createEntity(name);
    // Kept inactive until tag, name and state are set, so the controller does not start up with
    // default values.
    e.setActive(false);
    e.setTag(tag);
    robotController& rc = e.add<robotController>();
    rc.robotName = name;
    rc.botstate = state;
    rc.health = 100;
    e.setActive(true);
    // The name is registered before kills are credited to it, and each addkills call adds one.
    configs->setBotName(name);
    for (int k = 0; k < killCount; ++k) configs->addkills(name);
    return e;
  }
  Entity& addPlayer(int killCount = 1) {
    // The name comes from the preferences, so a test that wants another player name must store it
    // before calling this.
    return addRobot(world.prefs().getString("playerName", "Player"), robotState::player, killCount);
  }
  // What a destruction does: the robot's fall is noted and recorded, and it vanishes at the end
  // of the frame.
  void eliminate(Entity& robot) {
    // The fall is noted while the robot still exists. Since it vanishes only at the end of the
    // frame, two robots eliminated in one frame keep the order of the calls.
    configs->robotFell(robot);
    configs->KilledBot(robot.get<robotController>()->robotName);
    world.destroy(robot);
  }
  void hudShows(int killCount, float damageTotal) {
    // Kills are passed on as the HUD's text, damage as a plain number, so fractions of damage
    // survive.
    hud->kills->text = std::to_string(killCount);
    hud->damage = damageTotal;
  }
  // The modal flag is shared with other dialogs; the active OK button ties it to the result
  // dialog.
  bool shown() const { return UIDialogMessage::isModalShow && dialog->uibutton->activeSelf(); }
  std::vector<std::string> rows() const {
    std::vector<std::string> texts;
    for (const auto& row : dialog->UIendtable) texts.push_back(row->text);
    return texts;
  }
  static float alphaOf(const Entity& e) { return e.get<ui::CanvasGroup>()->alpha; }

  // The world owns these objects. The dialog pointer changes when a test builds a new dialog.
  gameConfigs* configs = nullptr;
  uihelperScript* hud = nullptr;
  UIDialogBattleResult* dialog = nullptr;
};

TEST_F(BattleResult, TheFirstCheckComesFiveSecondsAfterTheStartThenOnceASecond) {
  addPlayer();
  world.step(kFrame);  // the dialog's first frame schedules the check
  seconds(4.9f);
  EXPECT_FALSE(shown()) << "an end within the first 5 s waits for the 5-second check";
  EXPECT_TRUE(configs->endTable.empty());
  seconds(0.2f);
  EXPECT_TRUE(shown()) << "the player alone: a win";
  EXPECT_EQ(dialog->textTitle->text, "Victory");
  // The check goes on repeating after the result is up, so it must leave a finished match alone.
  EXPECT_TRUE(dialog->isRepeating("checkendgame"));
}

TEST_F(BattleResult, NothingHappensUntilThePlayersRobotHasAppeared) {
  Entity& first = addRobot("Alpha");
  addRobot("Beta");
  seconds(7.0f);
  eliminate(first);  // no player yet: not a loss
  seconds(2.0f);
  EXPECT_FALSE(shown());
  Entity& player = addPlayer();
  // Slightly more than one second, so at least one check falls into the wait.
  seconds(1.1f);
  EXPECT_FALSE(shown()) << "player and Beta fight on";
  eliminate(player);
  seconds(1.1f);
  ASSERT_TRUE(shown());
  // Beta is still standing, so the player comes second.
  EXPECT_EQ(dialog->textTitle->text, "You are placed #2");
}

TEST_F(BattleResult, AWinShowsVictoryInGreenWithThePlayersNameOnTop) {
  // The '-' matters: the table shows only the part before it, while the full name identifies the
  // robot.
  world.prefs().setString("playerName", "Ace-of-bots");
  Entity& player = addPlayer(3);
  Entity& alpha = addRobot("Alpha-2", robotState::ai, 2);
  Entity& beta = addRobot("Beta", robotState::ai, 1);
  // Idle robots on capture points do not count.
  addRobot("Idle", robotState::non, 0, "itembot");
  seconds(5.5f);
  EXPECT_FALSE(shown());
  eliminate(alpha);
  eliminate(beta);
  // Set before the next check, because the result takes its figures from the HUD at that moment.
  hudShows(3, 250.0f);
  seconds(1.0f);
  ASSERT_TRUE(shown());
  EXPECT_EQ(dialog->textTitle->text, "Victory");
  EXPECT_EQ(dialog->textTitle->color, content::theme().colour("positive"));
  // The figures count up from 0 as their lines come in, and settle on the exact values.
  EXPECT_LT(std::stoi(dialog->damage->text), 250) << "still counting";
  EXPECT_EQ(dialog->result().damage, 250.0f) << "the figure itself is exact from the start";
  seconds(2.5f);
  EXPECT_EQ(dialog->kills->text, "3");
  EXPECT_EQ(dialog->damage->text, "250");
  EXPECT_EQ(dialog->userxp->text, "38") << "10 + 3 + 250/10";
  // The table reads the end list backwards: Alpha fell first, then Beta, and the winner is entered
  // last. That fills three of the five rows.
  EXPECT_EQ(rows(), (std::vector<std::string>{"#1 Ace - kills: 3", "#2 Beta - kills: 1", "#3 Alpha - kills: 2",
                                              "#4 Alpha - kills: 2", "#5 Alpha - kills: 2"}))
      << "the name up to its first '-'; rows past the entries repeat the first eliminated";
  EXPECT_EQ(dialog->result().placed, 1);
  (void)player;
}

TEST_F(BattleResult, ThePlayerFallingJustAfterTheLastOtherRobotStillWins) {
  Entity& player = addPlayer(2);
  Entity& alpha = addRobot("Alpha", robotState::ai, 1);
  seconds(5.5f);
  eliminate(alpha);  // in the same frame, before the player's robot goes down too
  eliminate(player);
  // By the next check both robots are gone, so counting the living cannot tell who won; the noted
  // order of the falls decides.
  seconds(1.0f);
  ASSERT_TRUE(shown());
  EXPECT_EQ(dialog->textTitle->text, "Victory");
  EXPECT_EQ(dialog->result().placed, 1);
  ASSERT_FALSE(rows().empty());
  EXPECT_EQ(rows().front(), "#1 Player - kills: 2");
}

// The player goes down while `survivors` others are alive at the next check.
struct Placement {
  int survivors;
  std::string title;
  std::vector<std::string> rows;
};

TEST_F(BattleResult, ALossIsPlacedBehindEverySurvivorInListOrder) {
  // With two survivors the entries are Gone, Player, S0, S1. Read from the end this gives S1, S0,
  // Player, Gone, and Gone again for the fifth row, so the player is #3. With four survivors the
  // player takes the last row and Gone no longer fits.
  const std::vector<Placement> cases = {
      {1, "You are placed #2", {"#1 S0 - kills: 1", "#2 Player - kills: 4", "#3 Gone - kills: 2", "#4 Gone - kills: 2", "#5 Gone - kills: 2"}},
      {2, "You are placed #3", {"#1 S1 - kills: 2", "#2 S0 - kills: 1", "#3 Player - kills: 4", "#4 Gone - kills: 2", "#5 Gone - kills: 2"}},
      {3, "You are placed #4", {"#1 S2 - kills: 3", "#2 S1 - kills: 2", "#3 S0 - kills: 1", "#4 Player - kills: 4", "#5 Gone - kills: 2"}},
      {4, "You are placed #5", {"#1 S3 - kills: 4", "#2 S2 - kills: 3", "#3 S1 - kills: 2", "#4 S0 - kills: 1", "#5 Player - kills: 4"}},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE("survivors: " + std::to_string(c.survivors));
    // Robots left from the previous case would count as survivors, and old entries would shift the
    // places. The step completes the removal before the tables are cleared and a new dialog starts
    // its own 5-second wait.
    for (Entity* e : world.findAllWithTag("robot")) world.destroy(*e);
    world.step(kFrame);
    configs->endTable.clear();
    configs->endkills.clear();
    configs->inGameTable.clear();
    resetDialogFlags();
    dialog = &content::buildBattleDialogs(world);

    Entity& gone = addRobot("Gone", robotState::ai, 2);
    Entity& player = addPlayer(4);
    // Survivor i gets i + 1 kills, so a row with the wrong robot also shows the wrong number.
    for (int i = 0; i < c.survivors; ++i) addRobot("S" + std::to_string(i), robotState::ai, i + 1);
    seconds(5.5f);
    eliminate(gone);
    seconds(1.0f);
    // One robot has fallen, but the player and at least one other are alive, so the battle goes
    // on.
    EXPECT_FALSE(shown());
    eliminate(player);
    hudShows(0, 9.0f);
    seconds(1.0f);
    ASSERT_TRUE(shown());
    EXPECT_EQ(dialog->textTitle->text, c.title);
    EXPECT_EQ(dialog->textTitle->color, content::theme().colour("accent"));
    seconds(2.5f);  // the figures count up
    // 9 damage holds no whole ten, so it adds nothing.
    EXPECT_EQ(dialog->userxp->text, "0") << "no win, 0 kills, 9 damage";
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(dialog->result().placed, c.survivors + 1);
  }
}

// A fell after the player, in the same second: it is placed above the player, like B and C, who
// are still standing at the check. Title and table agree.
TEST_F(BattleResult, TwoRobotsDestroyedBetweenChecksArePlacedInTheOrderTheyFell) {
  Entity& player = addPlayer();
  Entity& a = addRobot("A");
  addRobot("B");
  addRobot("C");
  seconds(5.5f);
  EXPECT_FALSE(shown());
  eliminate(player);
  // One frame separates the two falls, but no check needs to run between them; the order must come
  // from the falls themselves.
  world.step(kFrame);
  eliminate(a);  // within the same second
  seconds(1.0f);
  ASSERT_TRUE(shown());
  EXPECT_EQ(dialog->textTitle->text, "You are placed #4");
  // The entries are Player, A, B, C, read backwards: C is #1 and the player #4.
  EXPECT_EQ(rows().front(), "#1 C - kills: 1");
  // Searching with rfind from position 0 matches only at the start of the row, so the place and
  // name are checked and the kill count is left open.
  EXPECT_EQ(rows().at(3).rfind("#4 Player - kills: ", 0), 0u) << rows().at(3);
  EXPECT_EQ(configs->endTable.size(), 4u);
  // Later checks change nothing.
  eliminate(*world.findByName("B"));
  // B falls after the verdict. If later checks still recorded anything, the list would grow past
  // four or the title would change.
  seconds(2.0f);
  EXPECT_EQ(dialog->textTitle->text, "You are placed #4");
  EXPECT_EQ(configs->endTable.size(), 4u);
}

TEST_F(BattleResult, ExperienceCountsWinKillsAndWholeTensOfDamage) {
  struct Case {
    bool won;
    int kills;
    float damage;
    std::string damageText;
    std::string xp;
  };
  // A win gives 10, each kill 1 and each full ten of damage 1. 2 kills with 19.99 damage make 2 +
  // 1 = 3, and 7 kills with 1234.5 make 7 + 123 = 130. The damage text keeps its decimals but
  // shows none for whole numbers.
  const std::vector<Case> cases = {
      {true, 3, 250.0f, "250", "38"}, {false, 0, 9.0f, "9", "0"},     {false, 2, 19.99f, "19.99", "3"},
      {true, 0, 0.0f, "0", "10"},     {false, 7, 1234.5f, "1234.5", "130"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xp);
    hudShows(c.kills, c.damage);
    dialog->_Show(c.won);
    // Read before another frame runs, the labels already hold the final figures; counting up is
    // seen only in later frames.
    EXPECT_EQ(dialog->kills->text, std::to_string(c.kills));
    EXPECT_EQ(dialog->damage->text, c.damageText);
    EXPECT_EQ(dialog->userxp->text, c.xp);
    EXPECT_EQ(dialog->result().xp, std::stoi(c.xp));
  }
}

TEST_F(BattleResult, ElementsPopInOneAfterAnotherAndTheOkButtonAppears) {
  ASSERT_GE(dialog->uis.size(), 2u);
  EXPECT_FALSE(dialog->uibutton->activeSelf());
  addPlayer();
  // Just past the first check, so the times below count from a show at about 5 s.
  seconds(5.05f);
  ASSERT_TRUE(shown());
  Entity& first = *dialog->uis[0];
  Entity& second = *dialog->uis[1];
  EXPECT_FLOAT_EQ(alphaOf(first), 0.0f);
  seconds(0.45f);  // about 0.45 s after the show: nothing has started yet
  EXPECT_FLOAT_EQ(alphaOf(first), 0.0f);
  seconds(0.38f);  // 0.86 s: the first has finished (0.5 + 0.3), the second not started (0.9)
  EXPECT_NEAR(alphaOf(first), 1.0f, 1e-4f);
  EXPECT_NEAR(first.transform().localScale().x, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(alphaOf(second), 0.0f);
  // Element i starts at 0.5 + 0.4 * i seconds and takes 0.3 s, so the second runs from 0.9 to 1.2
  // s and is done at about 1.26 s.
  seconds(0.4f);
  EXPECT_NEAR(alphaOf(second), 1.0f, 1e-4f);
  const Entity& last = *dialog->uis.back();
  // Allows 0.4 s for each element. The last of n ends at 0.4 * n + 0.4 s, which this wait passes
  // because about 1.26 s have gone already.
  seconds(0.4f * float(dialog->uis.size()));
  EXPECT_NEAR(alphaOf(last), 1.0f, 1e-4f);
  EXPECT_TRUE(visible(*dialog));
}

TEST_F(BattleResult, OkClearsTheModalFlagAndLoadsTheLoaderSceneOnToTheMenu) {
  // The loader brought the player here, so its last target is this battle.
  Entity& loaderObject = world.createEntity("levelLoader");
  levelLoader& loader = loaderObject.add<levelLoader>();
  loader.dontdisable = true;
  loader.gotoscene = 2;
  addPlayer();
  seconds(5.5f);
  ASSERT_TRUE(UIDialogMessage::isModalShow);
  seconds(2.0f);
  dialog->uibutton->get<ui::Button>()->click();
  // The flag is static and outlives the scene, so it has to be cleared at the click; left up, it
  // would mark a dialog as open in the next scene.
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  EXPECT_EQ(loader.gotoscene, 1) << "scene 0 leads on to the menu, not into another match";
  // The scene change takes effect with the next frame, not inside the click.
  world.step(kFrame);
  EXPECT_EQ(world.activeSceneIndex(), 0);
  EXPECT_NE(world.findByName("loader"), nullptr);
}

TEST_F(BattleResult, TheBackKeyNeitherClosesTheResultsNorAsksToExit) {
  addPlayer();
  seconds(5.5f);
  pressBack();
  seconds(0.5f);
  EXPECT_TRUE(visible(*dialog));
  EXPECT_FALSE(UIDialogMessage::InShowing);
}

TEST_F(BattleResult, TheVideoIsShownWhenTheAdvertisingServiceHasItReady) {
  auto& ads = engine::system::Advertising::of(world);
  addPlayer();
  seconds(5.5f);
  EXPECT_FALSE(ads.isShowing()) << "not initialised: nothing ready";

  ads.initialize("game", /*testMode=*/true);
  // Shown again by hand, because the repeating check does not reopen a result that is already up.
  dialog->_Show(true);
  EXPECT_TRUE(ads.isShowing());
}

TEST_F(BattleResult, TheMatchReportHookGetsTheResultOnce) {
  std::vector<BattleOutcome> reports;
  // Set before the battle ends, since the report goes out with the result.
  dialog->sendMatchReport = [&](const BattleOutcome& r) { reports.push_back(r); };
  Entity& player = addPlayer();
  addRobot("A");
  addRobot("B");
  seconds(5.5f);
  hudShows(2, 120.0f);
  eliminate(player);
  // Covers several checks after the end, so a report sent by each of them would be counted.
  seconds(3.0f);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].won);
  // A and B are both standing when the player falls, which makes third place.
  EXPECT_EQ(reports[0].placed, 3);
  EXPECT_EQ(reports[0].kills, 2);
  EXPECT_FLOAT_EQ(reports[0].damage, 120.0f);
  // No win bonus: 2 kills + 120 / 10 = 14.
  EXPECT_EQ(reports[0].xp, 14);
}

}  // namespace
}  // namespace kestrune::testing
