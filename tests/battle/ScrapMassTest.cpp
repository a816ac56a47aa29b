// Scrap mass on the real physics: the collect delay, attraction, flight, consumption, and scrap
// objects that burst or pay out.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/hitExplodeScript.h"
#include "battle/massScript.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/physics/SphereCollider.h"
#include "tests/battle/SupplyFixture.h"

namespace kestrune::testing {
namespace {

class ScrapMass : public SupplyFixture {
 protected:
  // A loose piece as a destroyed robot throws it off: dynamic body, layer "minimap".
  engine::Entity& piece(glm::vec3 at, int layer = layers::minimap, bool gravity = true) {
    engine::Entity& e = world.createEntity("piece");
    e.setLayer(layer);
    e.transform().setPosition(at);
    engine::RigidBody& body = e.add<engine::RigidBody>();
    body.setMass(2);
    body.setUseGravity(gravity);
    e.add<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    e.add<massScript>();
    return e;
  }
  massScript& ms(engine::Entity& e) { return *e.get<massScript>(); }
};

TEST_F(ScrapMass, PieceFetchesItsBodyAndJoinsTheMassLayerAfterTheCollectDelay) {
  engine::Entity& p = piece({0, 0.25f, 0});
  EXPECT_EQ(ms(p).myrb.get(), p.get<engine::RigidBody>());
  ms(p).changeToMass();
  seconds(1.4);
  EXPECT_EQ(p.layer(), layers::minimap);
  seconds(0.12);
  EXPECT_EQ(p.layer(), layers::mass);
}

TEST_F(ScrapMass, ThrownOffPartsAreNotAttractedDuringTheirFirstSecondAndAHalf) {
  engine::Entity& bot = spawnBot({.state = robotState::ai}, {10, 0, 10});
  engine::Entity& p = piece({14, 0.25f, 10});  // inside the collection volume, off the hull
  ms(p).startRoutine(ms(p).domases());
  seconds(1.4);
  EXPECT_FALSE(ms(p).robot());
  EXPECT_EQ(rcOf(bot).collectedMass, 0);
  seconds(1.0);
  EXPECT_EQ(rcOf(bot).collectedMass, 1) << "on the mass layer it was attracted, flew in and was consumed";
  EXPECT_EQ(world.findByName("piece"), nullptr);
}

TEST_F(ScrapMass, FlightMovesAtMostOnePointTwoPerStepAndShrinksTowardPointTwo) {
  engine::Entity& target = world.createEntity("target");
  target.transform().setPosition({30, 1, 0});
  engine::Entity& p = piece({20, 1, 0}, layers::mass, false);
  ms(p).attractTo(target);
  std::vector<float> x;
  std::vector<float> scale;
  for (int i = 0; i < 10; ++i) {
    world.step(kFrame);
    x.push_back(p.transform().position().x);
    scale.push_back(p.transform().localScale().x);
  }
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(x[size_t(i)], 20.0f + 1.2f * float(i + 1), 1e-3f) << i;
  EXPECT_NEAR(x[8], 30.0f, 1e-3f) << "never past the target";
  EXPECT_NEAR(x[9], 30.0f, 1e-3f);
  // The scale vector moves 0.2 per step along (1,1,1): 0.2/sqrt(3) per axis, and stops at 0.2.
  EXPECT_NEAR(scale[0], 1.0f - 0.2f / std::sqrt(3.0f), 1e-4f);
  EXPECT_NEAR(scale[9], 0.2f, 1e-5f);
  for (float s : scale) EXPECT_GE(s, 0.2f - 1e-5f);
}

TEST_F(ScrapMass, PieceWhoseTargetIsGoneRestsUntilARobotAttractsIt) {
  engine::Entity& target = world.createEntity("target");
  target.transform().setPosition({30, 1, 0});
  engine::Entity& p = piece({20, 1, 0}, layers::mass, false);
  using engine::Component;
  EXPECT_TRUE(ms(p).idle(Component::Callback::physicsStep)) << "unattracted, it sits out the physics steps";
  ms(p).attractTo(target);
  world.steps(2, kFrame);
  world.destroy(target);
  world.steps(3, kFrame);
  const glm::vec3 rested = p.transform().position();
  EXPECT_NEAR(rested.x, 20.0f + 3 * 1.2f, 1e-3f) << "the target goes at the end of the frame it was destroyed in";
  EXPECT_FALSE(ms(p).robot());
  EXPECT_TRUE(ms(p).idle(Component::Callback::physicsStep));
  world.steps(5, kFrame);
  EXPECT_EQ(p.transform().position(), rested);
  engine::Entity& bot = spawnBot({.state = robotState::ai}, rested + glm::vec3(4, -1, 0));
  seconds(1.0);
  EXPECT_EQ(rcOf(bot).collectedMass, 1) << "the robot's collection volume attracted it again";
  EXPECT_EQ(world.findByName("piece"), nullptr);
}

TEST_F(ScrapMass, FirstTriggerPicksTheTargetAndLaterOnesDoNot) {
  engine::Entity& a = spawnBot({.state = robotState::ai, .name = "a"}, {10, 0, 0});
  engine::Entity& b = spawnBot({.state = robotState::ai, .name = "b"}, {-10, 0, 0});
  (void)b;
  engine::Entity& p = piece({2, 0.25f, 0}, layers::mass);
  world.step(kFrame);
  ASSERT_TRUE(ms(p).robot());
  EXPECT_EQ(ms(p).robot()->parent(), &a) << "a's collection volume reached it first";
  p.transform().setPosition({-4, 0.25f, 0});  // now in b's volume as well
  world.step(kFrame);
  EXPECT_EQ(ms(p).robot()->parent(), &a);
}

TEST_F(ScrapMass, AttractedPieceIsConsumedByAnyRobotItTouches) {
  engine::Entity& a = spawnBot({.state = robotState::ai, .name = "a"}, {30, 0, 0});
  engine::Entity& b = spawnBot({.state = robotState::ai, .name = "b"}, {0, 0, 0});
  engine::Entity& target = world.createEntity("far target");
  target.transform().setPosition({-30, 1, 0});
  engine::Entity& p = piece({1.6f, 1, 0}, layers::mass, false);
  ms(p).attractTo(target);  // flying past b toward a point behind it
  world.steps(5, kFrame);
  EXPECT_EQ(rcOf(b).collectedMass, 1);
  EXPECT_EQ(rcOf(a).collectedMass, 0);
  EXPECT_EQ(world.findByName("piece"), nullptr);
}

TEST_F(ScrapMass, PieceThatWasNeverAttractedIsNotConsumed) {
  engine::Entity& bot = spawnBot({.state = robotState::ai}, {0, 0, 0});
  bot.findChild("collectMass")->get<engine::SphereCollider>()->setEnabled(false);
  engine::Entity& p = piece({0, 3, 0}, layers::mass);  // falls onto the hull
  seconds(1.0);
  EXPECT_FALSE(ms(p).robot());
  EXPECT_EQ(rcOf(bot).collectedMass, 0);
  EXPECT_NE(world.findByName("piece"), nullptr);
}

TEST_F(ScrapMass, AttractedPieceTouchingSomethingElseStays) {
  engine::Entity& wall = world.createEntity("wall");
  wall.setLayer(layers::robot);  // meets mass pieces like a robot's hull, but is no robot
  wall.transform().setPosition({5, 1, 0});
  wall.add<engine::BoxCollider>().setSize({1, 2, 4});
  engine::Entity& p = piece({0, 1, 0}, layers::mass, false);
  ms(p).attractTo(wall);  // flies into the wall and keeps pressing on it
  seconds(0.5);
  EXPECT_NE(world.findByName("piece"), nullptr);
  EXPECT_NEAR(p.transform().position().x, 5.0f, 0.7f) << "it reached the wall";
}

// ---- scrap objects -------------------------------------------------------------------------

constexpr glm::vec3 kScrap{20, 0, 20};

class ScrapObject : public SupplyFixture {
 protected:
  engine::Entity& placeScrap() {
    engine::Entity& e = world.spawn(*content::scrapTemplates().front(), kScrap);
    scrap = e;
    pieceCount = int(e.children().size());
    return e;
  }
  // Something solid on the robots' layer without a robotController.
  engine::Entity& crate(glm::vec3 at) {
    engine::Entity& e = world.createEntity("crate");
    e.setLayer(layers::robot);
    e.transform().setPosition(at);
    e.add<engine::RigidBody>().setKinematic(true);
    e.add<engine::BoxCollider>().setSize({1, 1, 1});
    return e;
  }
  engine::Ref<engine::Entity> scrap;
  int pieceCount = 0;
};

struct BurstCase {
  const char* name;
  bool player;          // is there a player's robot at all
  float playerDistance;  // world units from the scrap object
  bool robotToucher;
  bool bursts;
  bool paysPieces;      // the toucher gets one unit per piece at once
};

class ScrapTouch : public ScrapObject, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(ScrapTouch, BurstsNearThePlayerAndPaysOutFarAway) {
  const BurstCase& c = GetParam();
  engine::Entity& s = placeScrap();
  ASSERT_GT(pieceCount, 1);
  if (c.player) spawnBot({.state = robotState::player, .name = "player"}, kScrap + glm::vec3(c.playerDistance, 0, 0));
  engine::Entity& toucher = c.robotToucher ? spawnBot({.state = robotState::ai, .name = "toucher"}, {20, 0, -60})
                                           : crate({20, 0.5f, -60});
  world.steps(2, kFrame);
  toucher.transform().setPosition(kScrap + glm::vec3(0, 0, -2.5f));
  world.steps(2, kFrame);
  const int got = c.robotToucher ? rcOf(toucher).collectedMass : 0;
  if (c.bursts) {
    ASSERT_TRUE(scrap);
    EXPECT_TRUE(s.get<hitExplodeScript>()->burst());
    for (engine::Entity* p : s.children()) EXPECT_FALSE(p->get<engine::RigidBody>()->isKinematic());
    EXPECT_EQ(got, 0);
  } else {
    EXPECT_FALSE(scrap);
    EXPECT_EQ(got, c.paysPieces ? pieceCount : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Distances, ScrapTouch,
    ::testing::Values(BurstCase{"exactly40", true, 40.0f, true, true, false},
                      BurstCase{"near", true, 10.0f, true, true, false},
                      BurstCase{"noPlayer", false, 0.0f, true, true, false},
                      BurstCase{"far", true, 40.5f, true, false, true},
                      BurstCase{"farNonRobot", true, 40.5f, false, false, false}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

TEST_F(ScrapObject, BurstPiecesFallScatterAndAreCollectedByTheRobotThere) {
  placeScrap();
  engine::Entity& bot = spawnBot({.state = robotState::player}, {20, 0, -60});
  world.step(kFrame);
  bot.transform().setPosition(kScrap + glm::vec3(0, 0, -2.5f));
  world.step(kFrame);
  ASSERT_TRUE(scrap);
  seconds(1.4);
  EXPECT_EQ(rcOf(bot).collectedMass, 0) << "nothing is collectable before the collect delay";
  for (engine::Entity* p : scrap->children()) EXPECT_EQ(p->layer(), layers::minimap);
  seconds(2.5);
  EXPECT_EQ(rcOf(bot).collectedMass, pieceCount);
  EXPECT_TRUE(scrap) << "the scrap object itself stays";
  EXPECT_TRUE(scrap->children().empty());
}

// A burst pile presses its lowest pieces into the ground (the pieces of a pile start wedged into
// each other); none may be pushed through it, whatever the pile, the place or the order in which
// the world met its objects.
struct PileCase {
  const char* name;
  size_t kind;       // into the scrap templates
  glm::vec3 at;
  int cratesFirst;  // solid objects made before the pile, which shifts every later id
};

class ScrapPile : public ScrapObject, public ::testing::WithParamInterface<PileCase> {};

TEST_P(ScrapPile, BurstPiecesStayAboveTheGround) {
  const PileCase& c = GetParam();
  for (int i = 0; i < c.cratesFirst; ++i) crate({-40.0f + 3.0f * float(i), 0.5f, -40});
  ASSERT_LT(c.kind, content::scrapTemplates().size());
  scrap = world.spawn(*content::scrapTemplates()[c.kind], c.at);
  engine::Entity& bot = spawnBot({.state = robotState::player}, {100, 0, 100});
  world.step(kFrame);
  bot.transform().setPosition(c.at + glm::vec3(0, 0, -2.5f));
  world.step(kFrame);
  ASSERT_TRUE(scrap);
  ASSERT_TRUE(scrap->get<hitExplodeScript>()->burst());
  std::vector<engine::Ref<engine::Entity>> pieces;
  for (engine::Entity* p : scrap->children()) pieces.emplace_back(*p);
  // Until the collect delay ends, when the robot starts drawing them in.
  for (int step = 0; step < int(1.4 / kFrame); ++step) {
    world.step(kFrame);
    for (size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_TRUE(pieces[i]) << "piece " << i << " is gone, step " << step;
      // No piece is longer than 0.8: a centre this deep means all of it is under the surface.
      ASSERT_GE(pieces[i]->transform().position().y, -0.4f) << "piece " << i << " went through the ground, step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Piles, ScrapPile,
    ::testing::Values(PileCase{"cratePile", 0, kScrap, 0}, PileCase{"cratePileAfterCrates", 0, kScrap, 5},
                      PileCase{"cratePileElsewhere", 0, {-13.7f, 0, 61.3f}, 2}, PileCase{"wreck", 1, kScrap, 0},
                      PileCase{"wreckAfterCrates", 1, {57.1f, 0, 8.9f}, 3}, PileCase{"barrelStack", 2, kScrap, 0},
                      PileCase{"barrelStackAfterCrates", 2, {33.3f, 0, 44.4f}, 7}),
    [](const ::testing::TestParamInfo<PileCase>& info) { return std::string(info.param.name); });

TEST_F(ScrapObject, OnlyTheFirstTouchCounts) {
  placeScrap();
  spawnBot({.state = robotState::player, .name = "player"}, {100, 0, 100});
  engine::Entity& first = crate({20, 0.5f, -60});
  engine::Entity& second = spawnBot({.state = robotState::ai, .name = "second"}, {60, 0, -60});
  world.step(kFrame);
  first.transform().setPosition(kScrap + glm::vec3(0, 0, -2.5f));
  second.transform().setPosition(kScrap + glm::vec3(0, 0, 2.5f));
  world.steps(3, kFrame);
  EXPECT_FALSE(scrap);
  // In the same step the crate came first (it was made first), so the robot got nothing.
  EXPECT_EQ(rcOf(second).collectedMass, 0);
}

}  // namespace
}  // namespace kestrune::testing
