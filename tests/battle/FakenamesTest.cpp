/*
 * Checks how a robot gets its name and when that name stops changing. A computer robot draws a
 * nickname and a number once and then loses its fakenames component, while a player or idle robot
 * keeps copying the playerName preference until the match is starting. Both ways register the name
 * in the tables of gameConfigs, so the tests compare the robot, its name tag and the scoreboard.
 */
#include <algorithm>
#include <optional>
#include <set>

#include "BattleFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/util/Format.h"

namespace kestrune::testing {
namespace {

// Splits at each comma without trimming, so a space after a comma becomes part of the name.
std::vector<std::string> nicknames() { return engine::split(fakenames::kNicknames, ','); }

TEST(Nicknames, ListHasSixtyNineNamesWithoutHyphens) {
  const std::vector<std::string> names = nicknames();
  ASSERT_EQ(names.size(), 69u);
  EXPECT_EQ(names.front(), "bigdady");
  EXPECT_EQ(names[22], "Dream Haunter");
  EXPECT_EQ(names[53], "Mr.Magnificent");
  EXPECT_EQ(names[62], " Fire Phoenix");  // the 63rd keeps its leading space
  EXPECT_EQ(names.back(), "Angry Cupcake");
  for (const std::string& name : names) {
    EXPECT_FALSE(name.empty());
    // The hyphen separates nickname from number, and the board cuts a name at its first one, so a
    // nickname containing a hyphen would be shown incomplete.
    EXPECT_EQ(name.find('-'), std::string::npos) << name;
  }
}

TEST_F(BattleFixture, ComputerRobotDrawsANicknameAndANumberOnceBeforeItsFirstFrame) {
  robotController& rc = spawnRobot({.state = robotState::ai});
  // Fetched before the step, because the component that leads to the tag is removed during it.
  engine::ui::Text& tag = *rc.get<fakenames>()->playername;
  world.step(kFrame);

  const std::vector<std::string> names = nicknames();
  // The number holds no hyphen, so the last one is the separator: "Ghost-12" gives "Ghost" and
  // "12".
  const size_t hyphen = rc.robotName.rfind('-');
  ASSERT_NE(hyphen, std::string::npos) << rc.robotName;
  const std::string nickname = rc.robotName.substr(0, hyphen);
  const std::string number = rc.robotName.substr(hyphen + 1);
  EXPECT_NE(std::find(names.begin(), names.end(), nickname), names.end()) << nickname;
  // Decimal, below 1000000, no leading zeros.
  const auto parsed = engine::parseInt(number);
  ASSERT_TRUE(parsed) << number;
  EXPECT_GE(*parsed, 0);
  EXPECT_LT(*parsed, fakenames::kNumberLimit);
  // Printing the parsed value again exposes leading zeros: "007" would come back as "7".
  EXPECT_EQ(std::to_string(*parsed), number);
  EXPECT_EQ(tag.text, nickname);
  EXPECT_EQ(configs->inGameTable.size(), 1u);
  EXPECT_EQ(*configs->inGameTable.find(rc.robotName), 0);
  EXPECT_EQ(*configs->endkills.find(rc.robotName), 0);

  // The component is gone: the name never changes again.
  EXPECT_EQ(rc.get<fakenames>(), nullptr);
  const std::string named = rc.robotName;
  world.steps(5, kFrame);
  EXPECT_EQ(rc.robotName, named);
}

// With even draws, 40 robots see about 30 different nicknames out of 69, so 15 is a loose bound.
// The table can still hold 40 entries when nicknames repeat, because the number keeps the full
// names apart.
TEST_F(BattleFixture, ManyComputerRobotsGetNamesFromTheWholeList) {
  std::vector<robotController*> robots;
  for (int i = 0; i < 40; ++i) robots.push_back(&spawnRobot({.state = robotState::ai}));
  world.step(kFrame);
  std::set<std::string> nicknamesSeen;
  for (robotController* rc : robots) nicknamesSeen.insert(rc->robotName.substr(0, rc->robotName.rfind('-')));
  EXPECT_GT(nicknamesSeen.size(), 15u) << "names should be drawn at random, not fixed";
  EXPECT_EQ(configs->inGameTable.size(), 40u);
}

TEST(FakenamesSeeded, SameSeedGivesTheSameNames) {
  // Each call builds a new world, so the seed alone decides the name. The template sets no
  // playername text, so naming must also work without a tag.
  auto nameWithSeed = [](uint64_t seed) {
    engine::WorldOptions options;
    options.seed = seed;
    engine::World world(options);
    world.createEntity("rules").add<gameConfigs>();
    engine::Template tmpl("bot", [](engine::Entity& root) {
      root.add<robotController>().botstate = robotState::ai;
      root.add<fakenames>();
    });
    robotController& rc = *world.spawn(tmpl).get<robotController>();
    world.step(kFrame);
    return rc.robotName;
  };
  EXPECT_EQ(nameWithSeed(11), nameWithSeed(11));
  EXPECT_NE(nameWithSeed(11), nameWithSeed(12));
}

struct PlayerNameCase {
  const char* name;
  std::optional<std::string> preference;  // none: the key is absent
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlayerNameCase.
void PrintTo(const PlayerNameCase& c, std::ostream* os) { *os << c.name; }

class PlayerNaming : public BattleFixture, public ::testing::WithParamInterface<PlayerNameCase> {};

TEST_P(PlayerNaming, PlayerRobotTakesThePreferenceName) {
  // Set before the robot is spawned; without a preference the key stays absent and the name falls
  // back to "Player".
  if (GetParam().preference) world.prefs().setString("playerName", *GetParam().preference);
  robotController& rc = spawnRobot({.state = robotState::player});
  engine::ui::Text& tag = *rc.get<fakenames>()->playername;
  world.step(kFrame);
  EXPECT_EQ(rc.robotName, GetParam().expected);
  EXPECT_EQ(tag.text, GetParam().expected);
  EXPECT_TRUE(configs->inGameTable.contains(GetParam().expected));
  EXPECT_NE(rc.get<fakenames>(), nullptr) << "kept until the start button";
}

INSTANTIATE_TEST_SUITE_P(Robot, PlayerNaming,
                         ::testing::Values(PlayerNameCase{"AbsentKey", std::nullopt, "Player"},
                                           PlayerNameCase{"Stored", "Mira", "Mira"},
                                           PlayerNameCase{"WithHyphen", "Ann-Marie", "Ann-Marie"}));

TEST_F(BattleFixture, PlayerNameIsReRegisteredEveryFrameUntilTheStartButton) {
  robotController& rc = spawnRobot({.state = robotState::player});
  world.step(kFrame);
  configs->addkills("Player");
  EXPECT_EQ(*configs->inGameTable.find("Player"), 1);
  // Registering a name again sets its kills back to 0, so the kill added above is lost in this
  // step.
  world.step(kFrame);
  EXPECT_EQ(*configs->inGameTable.find("Player"), 0) << "kills before the start never accumulate";

  // The name follows the preference while waiting.
  world.prefs().setString("playerName", "Mira");
  world.step(kFrame);
  EXPECT_EQ(rc.robotName, "Mira");

  // The next step removes the component, which ends both the renaming and the resetting: the two
  // kills added below survive three more frames.
  configs->isStartingGame = true;
  world.step(kFrame);
  EXPECT_EQ(rc.get<fakenames>(), nullptr);
  world.prefs().setString("playerName", "Other");
  configs->addkills("Mira");
  configs->addkills("Mira");
  world.steps(3, kFrame);
  EXPECT_EQ(rc.robotName, "Mira") << "frozen once the match is starting";
  EXPECT_EQ(*configs->inGameTable.find("Mira"), 2);
  EXPECT_FALSE(configs->inGameTable.contains("Other"));
}

TEST_F(BattleFixture, IdleRobotWithNamesAlsoFollowsThePlayerName) {
  // Only the computer state draws a nickname; an idle robot takes the same path as the player's
  // and keeps its component.
  robotController& rc = spawnRobot({.state = robotState::non});
  world.step(kFrame);
  EXPECT_EQ(rc.robotName, "Player");
  EXPECT_NE(rc.get<fakenames>(), nullptr);
}

TEST(FakenamesAlone, WithoutMatchRulesOrControllerNothingBreaks) {
  engine::World world;
  engine::Template named("bot", [](engine::Entity& root) {
    root.add<robotController>().botstate = robotState::ai;
    root.add<fakenames>();
  });
  // Has no robotController, so the component finds nothing to name and disables itself, while the
  // robot from the other template is still named.
  engine::Template bare("bare", [](engine::Entity& root) { root.add<fakenames>(); });
  robotController& rc = *world.spawn(named).get<robotController>();
  fakenames& orphan = *world.spawn(bare).get<fakenames>();
  world.steps(2, kFrame);
  EXPECT_FALSE(rc.robotName.empty()) << "named even without a scoreboard";
  EXPECT_FALSE(orphan.enabled()) << "no controller to name";
}

}  // namespace
}  // namespace kestrune::testing
