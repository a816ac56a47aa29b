/*
 * Drives the advertising service of a bare World by stepping time by hand, with no ad network and
 * no window. A show either fails at once or puts up a card entity, and its result reaches the
 * outcomes vector through a callback. The service must be initialised in test mode before a
 * placement is ready. Since results are collected in a list, the tests can see both that one
 * arrived and that it arrived only once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/system/Advertising.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::system {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AdvertisingFixture : public ::testing::Test {
 protected:
  World world;
  // Must be declared after world, since members are initialised in declaration order and this one
  // is fetched from it.
  Advertising& ads = Advertising::of(world);
  std::vector<AdShowResult> outcomes;
  void showVideo() {
    ads.show("video", [this](AdShowResult r) { outcomes.push_back(r); });
  }
};

TEST_F(AdvertisingFixture, NothingIsReadyBeforeInitialisationAndAShowFailsAtOnce) {
  EXPECT_TRUE(ads.isSupported());
  EXPECT_FALSE(ads.isInitialized());
  EXPECT_FALSE(ads.isReady("video"));
  showVideo();
  // Filled without a single world step: the failure is reported inside show() itself.
  EXPECT_EQ(outcomes, std::vector<AdShowResult>{AdShowResult::failed});
  EXPECT_EQ(ads.card(), nullptr);
}

TEST_F(AdvertisingFixture, TheFirstInitialisationHoldsAndIsKeptByTheWorld) {
  ads.initialize("1234567", true);
  ads.initialize("other", false);
  // The second call is counted but changes nothing: game id and test mode stay those of the first.
  EXPECT_TRUE(ads.isInitialized());
  EXPECT_EQ(ads.gameId(), "1234567");
  EXPECT_TRUE(ads.testMode());
  EXPECT_EQ(ads.initializeCalls(), 2);
  EXPECT_EQ(&Advertising::of(world), &ads) << "one service per world";
}

TEST_F(AdvertisingFixture, WithoutTestModeThereIsNoInventory) {
  ads.initialize("1234567", false);
  EXPECT_FALSE(ads.isReady("video"));
  showVideo();
  EXPECT_EQ(outcomes, std::vector<AdShowResult>{AdShowResult::failed});
}

TEST_F(AdvertisingFixture, TestCardCoversTheScreenForItsRealTimeEvenWhileTimeIsPaused) {
  ads.initialize("1234567", true);
  ads.cardSeconds = 2.0f;
  ASSERT_TRUE(ads.isReady("video"));
  EXPECT_FALSE(ads.isReady("")) << "a placement needs a name";
  // Game time stands still from here on, so the card can end only if it counts unscaled step time.
  world.time().setTimeScale(0);  // a finished match
  showVideo();
  Entity* card = ads.card();
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->get<ui::Canvas>(), nullptr);
  std::vector<ui::Text*> texts;
  card->getAllInChildren(texts);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "Advertisement");
  std::vector<ui::Image*> images;
  card->getAllInChildren(images);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_LT(images[0]->color.r + images[0]->color.g + images[0]->color.b, 0.5f) << "a dark card";
  EXPECT_TRUE(ads.isShowing());
  EXPECT_FALSE(ads.isReady("video")) << "one card at a time";

  world.steps(100, kFrame);  // 1.67 s
  EXPECT_TRUE(outcomes.empty());
  EXPECT_NE(ads.card(), nullptr);
  // 130 steps in all, 130 / 60 = 2.17 s. The result is due here, but the card entity is only
  // required to be gone one step later.
  world.steps(30, kFrame);  // past 2 s
  EXPECT_EQ(outcomes, std::vector<AdShowResult>{AdShowResult::finished});
  EXPECT_FALSE(ads.isShowing());
  world.step(kFrame);
  EXPECT_EQ(ads.card(), nullptr);
  EXPECT_EQ(world.findByName("AdvertisementCard"), nullptr);
  EXPECT_TRUE(ads.isReady("video"));
  // Over three seconds more, enough for a second report to show up.
  world.steps(200, kFrame);
  EXPECT_EQ(outcomes.size(), 1u) << "reported once";
}

TEST_F(AdvertisingFixture, ASceneLoadDoesNotCutTheCardShort) {
  world.registerScene({1, "menu", [](SceneBuild& build) { build.step([](World& w) { w.createEntity("menu"); }); }});
  ads.initialize("1234567", true);
  ads.cardSeconds = 1.0f;
  showVideo();
  // Loaded while the card is up. After 10 steps both the new scene's entity and the card must
  // exist; 70 steps make 1.17 s, past the card's one second.
  world.loadScene(1);
  world.steps(10, kFrame);
  EXPECT_NE(world.findByName("menu"), nullptr);
  EXPECT_NE(ads.card(), nullptr);
  world.steps(60, kFrame);
  EXPECT_EQ(outcomes, std::vector<AdShowResult>{AdShowResult::finished});
}

}  // namespace
}  // namespace engine::system
