#include "BattleFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"

namespace kestrune::testing {
namespace {

constexpr glm::vec4 kCyan{0.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

std::vector<std::pair<std::string, int>> entries(const engine::OrderedMap<std::string, int>& table) {
  return {table.begin(), table.end()};
}

using Table = std::vector<std::pair<std::string, int>>;

// Registers each name and credits it the given number of kills.
void registerWithKills(gameConfigs& configs, const Table& robots) {
  for (const auto& [name, kills] : robots) {
    configs.setBotName(name);
    for (int k = 0; k < kills; ++k) configs.addkills(name);
  }
}

TEST_F(BattleFixture, TheLatestCreatedConfigsAreTheMatchs) {
  EXPECT_EQ(gameConfigs::ins, configs);
  gameConfigs& second = world.createEntity("second").add<gameConfigs>();
  EXPECT_EQ(gameConfigs::ins, &second);
  world.destroy(second.entity());
  world.step(kFrame);
  EXPECT_FALSE(gameConfigs::ins) << "a destroyed match leaves no configs behind";
}

struct RowCase {
  size_t place;
  const char* name;
  int kills;
  const char* row;
};

TEST(gameConfigsBoard, RowsShowThePlaceTheNicknameAndTheKills) {
  const RowCase cases[] = {
      {1, "Ghost-12", 3, "#1 Ghost - kills: 3"},         // a computer robot's number is dropped
      {2, "Player", 0, "#2 Player - kills: 0"},          // a name without one is shown whole
      {3, "a-b-c", 12, "#3 a - kills: 12"},             // everything from the first hyphen goes
      {10, "-lead", 1, "#10  - kills: 1"},               // a leading hyphen leaves no nickname
  };
  for (const RowCase& c : cases) EXPECT_EQ(gameConfigs::boardRow(c.place, c.name, c.kills), c.row) << c.name;
}

// ---- kill counting ---------------------------------------------------------------------------

TEST_F(BattleFixture, KillsCountForRegisteredNamesOnly) {
  configs->setBotName("Ghost-12");
  configs->addkills("Ghost-12");
  configs->addkills("Ghost-12");
  // The first kill of a name never registered only registers it.
  configs->addkills("stray");
  EXPECT_EQ(entries(configs->inGameTable), (Table{{"Ghost-12", 2}, {"stray", 0}}));
  EXPECT_EQ(entries(configs->endkills), (Table{{"Ghost-12", 2}, {"stray", 0}}));
  configs->addkills("stray");
  EXPECT_EQ(*configs->inGameTable.find("stray"), 1);

  // Registering again starts the counts over but keeps the name's place.
  configs->setBotName("Ghost-12");
  EXPECT_EQ(entries(configs->inGameTable), (Table{{"Ghost-12", 0}, {"stray", 1}}));
  EXPECT_EQ(entries(configs->endkills), (Table{{"Ghost-12", 0}, {"stray", 1}}));
}

TEST_F(BattleFixture, EliminationsAreRecordedInOrderWithAtLeastOneKill) {
  registerWithKills(*configs, {{"none-1", 0}, {"three-2", 3}, {"again-3", 2}});
  configs->KilledBot("three-2");
  configs->KilledBot("none-1");
  configs->KilledBot("again-3");
  EXPECT_EQ(entries(configs->endTable), (Table{{"three-2", 3}, {"none-1", 1}, {"again-3", 2}}));
  // Eliminated robots drop out of contention but keep their place in the live table.
  EXPECT_EQ(entries(configs->inGameTable), (Table{{"none-1", 0}, {"three-2", 0}, {"again-3", 0}}));
  EXPECT_EQ(entries(configs->endkills), (Table{{"none-1", 0}, {"three-2", 3}, {"again-3", 2}}));

  // A re-used name eliminated again is updated in place with its current total, which may be 0.
  configs->setBotName("again-3");
  configs->KilledBot("again-3");
  EXPECT_EQ(entries(configs->endTable), (Table{{"three-2", 3}, {"none-1", 1}, {"again-3", 0}}));
}

TEST_F(BattleFixture, EliminatingANameNeverRegisteredCountsItAsNoKills) {
  configs->KilledBot("template-body");
  EXPECT_EQ(entries(configs->endTable), (Table{{"template-body", 1}}));
  EXPECT_EQ(entries(configs->inGameTable), (Table{{"template-body", 0}}));
  EXPECT_FALSE(configs->endkills.contains("template-body")) << "reading the total must not register the name";
}

// ---- top-three board ------------------------------------------------------------------------

TEST_F(BattleFixture, BoardIsRedrawnEverySecondFromTheFirstSecond) {
  configs->setBotName("Ghost-1");
  world.steps(45, kFrame);  // 0.9 s
  EXPECT_EQ(boardTexts()[0], "");
  world.steps(10, kFrame);  // 1.1 s
  EXPECT_EQ(boardTexts()[0], "#1 Ghost - kills: 0");
  configs->addkills("Ghost-1");
  world.steps(25, kFrame);  // 1.6 s: no redraw in between
  EXPECT_EQ(boardTexts()[0], "#1 Ghost - kills: 0");
  world.steps(25, kFrame);  // 2.1 s
  EXPECT_EQ(boardTexts()[0], "#1 Ghost - kills: 1");
}

TEST_F(BattleFixture, BoardOrdersByKillsAndKeepsInsertionOrderAmongEqualCounts) {
  registerWithKills(*configs, {{"a-1", 2}, {"b-2", 5}, {"c-3", 5}, {"d-4", 0}});
  configs->showingame();
  EXPECT_EQ(boardTexts(), (std::vector<std::string>{"#1 b - kills: 5", "#2 c - kills: 5", "#3 a - kills: 2"}));
  for (const auto& row : configs->uiInGameTable) EXPECT_EQ(row->color, kWhite);
  // The player ("Player" by default) is not on the board: the own row shows it with no kills,
  // without entering the name into the table.
  EXPECT_TRUE(playerRowObject->activeSelf());
  EXPECT_EQ(playerRow->text, "Player - kills: 0");
  EXPECT_EQ(playerRow->color, kCyan);
  EXPECT_FALSE(configs->inGameTable.contains("Player"));
}

TEST_F(BattleFixture, BoardTakesTheTopThreeOfALongTableAsAStableSortWould) {
  // A later, higher count pushes the full board down; among equal counts the earlier name stays.
  registerWithKills(*configs, {{"a-1", 1}, {"b-2", 1}, {"c-3", 1}, {"d-4", 1}, {"e-5", 2}, {"f-6", 1}, {"g-7", 3}});
  configs->showingame();
  EXPECT_EQ(boardTexts(), (std::vector<std::string>{"#1 g - kills: 3", "#2 e - kills: 2", "#3 a - kills: 1"}));
}

TEST_F(BattleFixture, BoardRowsBeyondTheEntriesKeepTheirText) {
  configs->uiInGameTable[2]->text = "earlier";
  configs->uiInGameTable[2]->color = kCyan;
  registerWithKills(*configs, {{"a-1", 1}, {"b-2", 0}});
  configs->showingame();
  EXPECT_EQ(boardTexts(), (std::vector<std::string>{"#1 a - kills: 1", "#2 b - kills: 0", "earlier"}));
  EXPECT_EQ(configs->uiInGameTable[2]->color, kCyan);
}

TEST_F(BattleFixture, PlayerOnTheBoardIsCyanAndHidesTheOwnRow) {
  world.prefs().setString("playerName", "Ann-Marie");
  registerWithKills(*configs, {{"Ghost-1", 1}, {"Ann-Marie", 3}});
  configs->showingame();
  // Shown cut at the first hyphen, compared by the full name.
  EXPECT_EQ(boardTexts()[0], "#1 Ann - kills: 3");
  EXPECT_EQ(configs->uiInGameTable[0]->color, kCyan);
  EXPECT_EQ(configs->uiInGameTable[1]->color, kWhite);
  EXPECT_FALSE(playerRowObject->activeSelf());

  // Pushed off the board: the own row comes back with the full name.
  registerWithKills(*configs, {{"x-1", 4}, {"y-2", 5}, {"z-3", 6}});
  configs->showingame();
  EXPECT_EQ(boardTexts(), (std::vector<std::string>{"#1 z - kills: 6", "#2 y - kills: 5", "#3 x - kills: 4"}));
  EXPECT_TRUE(playerRowObject->activeSelf());
  EXPECT_EQ(playerRow->text, "Ann-Marie - kills: 3");
}

TEST_F(BattleFixture, NameThatOnlySharesTheShownPartIsNotThePlayer) {
  world.prefs().setString("playerName", "Ann");
  registerWithKills(*configs, {{"Ann-7", 2}});
  configs->showingame();
  EXPECT_EQ(boardTexts()[0], "#1 Ann - kills: 2");
  EXPECT_EQ(configs->uiInGameTable[0]->color, kWhite);
  EXPECT_TRUE(playerRowObject->activeSelf());
}

TEST(BoardWithoutRows, RedrawSurvivesMissingRowsAndPlayerRow) {
  engine::World world;
  gameConfigs& configs = world.createEntity("rules").add<gameConfigs>();
  configs.uiInGameTable.emplace_back(world.createEntity("row").add<engine::ui::Text>());
  configs.setBotName("a-1");
  configs.setBotName("b-2");
  configs.showingame();
  EXPECT_EQ(configs.uiInGameTable[0]->text, "#1 a - kills: 0");
}

}  // namespace
}  // namespace kestrune::testing
