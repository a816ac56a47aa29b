// The data files compiled into the game: every one reads, and one that does not is a failed
// result and a recorded problem rather than only a log line.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/AnimationClips.h"
#include "content/ArenaContent.h"
#include "content/BattleScene.h"
#include "content/CombatContent.h"
#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "content/RobotBodies.h"
#include "content/RobotTemplates.h"
#include "content/SupplyContent.h"
#include "content/TutorialContent.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace kestrune::content {
namespace {

// Marks the problems recorded on purpose by the second test, so the first can leave them out
// whichever test runs first.
constexpr const char* kTestOnlyName = "test-only.json";

// The return values are dropped because only the reading matters here: a file that fails leaves an
// entry in embeddedDataProblems().
TEST(EmbeddedData, EveryFileReadsWithoutAProblem) {
  (void)battleSetup();
  (void)tutorialData();
  (void)arenaData();
  (void)arenaTemplates();
  (void)bodyData();
  (void)supplyData();
  (void)scrapTemplates();
  (void)combatPoolTemplates();
  (void)robotTemplates();
  // The clips are read by filling a controller, so a throwaway robot entity supplies one.
  engine::World world;
  engine::AnimationController& animator = world.createEntity("robot").add<engine::AnimationController>();
  const engine::Result<void> clips = fillAnimationController(animator, MoveType::robot);
  EXPECT_TRUE(clips) << clips.error();

  std::vector<std::string> problems = embeddedDataProblems();
  std::erase_if(problems, [](const std::string& p) { return p.starts_with(kTestOnlyName); });
  // Comparing with an empty list, rather than asking for emptiness, prints the leftover problems
  // when this fails.
  EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST(EmbeddedData, AFileThatDoesNotReadIsAFailedResultAndARecordedProblem) {
  // The lookup fails before the reader is called, so its 1 never comes back.
  const engine::Result<int> missing = readEmbeddedJson<int>("no-such-file.json", [](const nlohmann::json&) { return 1; });
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "no such embedded file");

  // battle.json is JSON, but not of the shape this reader asks for.
  engine::Result<int> wrongShape =
      readEmbeddedJson<int>("battle.json", [](const nlohmann::json& j) { return j.at("no such key").get<int>(); });
  // The exception that at() throws inside the reader must come back as a failed result, with a
  // message that names the missing key.
  ASSERT_FALSE(wrongShape.ok());
  EXPECT_NE(wrongShape.error().find("no such key"), std::string::npos) << wrongShape.error();

  // The list may already hold entries, so the test checks that it grows by exactly one.
  const size_t before = embeddedDataProblems().size();
  EXPECT_EQ(valueOrReport(std::move(wrongShape), kTestOnlyName, 7), 7) << "the fallback stands in";
  const std::vector<std::string> after = embeddedDataProblems();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_TRUE(after.back().starts_with(std::string(kTestOnlyName) + ": ")) << after.back();

  // The same file with a reader that fits: the failure above came from the reader, not from the
  // file.
  const engine::Result<int> read = readEmbeddedJson<int>("battle.json", [](const nlohmann::json& j) {
    return j.at("computerRobots").get<int>();
  });
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), battleSetup().computerRobots);
}

}  // namespace
}  // namespace kestrune::content
