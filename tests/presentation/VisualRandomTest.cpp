// Visual effects draw from a random source of their own: a seeded match plays out the same with
// no renderer, with the null renderer simulating every particle effect, and with the effects
// doubled or switched off; the game's random sequence is left exactly where the game put it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "battle/healthScript.h"
#include "battle/jumpingScript.h"
#include "battle/robotController.h"
#include "content/BattleRun.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/VisualRandom.h"
#include "engine/util/Random.h"

namespace kestrune::content {
namespace {

enum class Effects { headless, doubled, off };

// What the match did: the summary, every robot's place and health every 100 frames, and where the
// game's random source stands at the end.
std::string play(uint64_t seed, Effects effects, int* particlesSeen = nullptr) {
  BattleRunOptions run;
  run.seed = seed;
  run.frames = 200;
  BattleSetup setup = battleSetup();
  setup.computerRobots = 7;
  setup.zone.shrinkspeed = 5;
  setup.zone.zoneDamage = 40;  // burns, hits and explosions early on
  run.setup = setup;
  run.autopilot = true;
  std::string trace;
  std::set<const engine::ParticleSystem*> doubled;
  run.afterFrame = [&](engine::World& world, int frame) {
    if (effects != Effects::headless && !world.system<engine::RenderSystem>()) {
      world.addSystem(std::make_unique<engine::RenderSystem>(
          world, std::make_unique<engine::NullRenderDevice>(glm::ivec2(1280, 720))));
    }
    for (engine::ParticleSystem* p : world.findObjectsOfType<engine::ParticleSystem>(true)) {
      if (particlesSeen) *particlesSeen += int(p->particleCount());
      if (effects == Effects::off) p->setEnabled(false);
      if (effects == Effects::doubled && doubled.insert(p).second) {
        p->settings().burst *= 2;
        p->settings().emitRate *= 2;
        p->settings().maxParticles *= 2;
      }
    }
    // A short countdown, so that the robots fight (muzzle flashes, hits) within the run.
    if (jumpingScript* drop = world.findObjectOfType<jumpingScript>(); drop && frame <= 1) drop->timeToStart = 0.2f;
    if (frame % 50 != 0) return;
    for (engine::Entity* robot : world.findAllWithTag("robot")) {
      const glm::vec3 at = robot->transform().position();
      trace += robot->get<robotController>()->robotName + "@" + std::to_string(at.x) + "," + std::to_string(at.z) +
               ":" + std::to_string(robot->get<healthScript>()->health) + ";";
    }
    trace += "rng=" + std::to_string(world.random().nextU32()) + ";";  // the game's sequence, probed
  };
  return formatSummary(runBattle(run)) + "|" + trace;
}

TEST(VisualRandom, TheSeededMatchIsTheSameWithOrWithoutEffects) {
  // Drawn effects are in the doubled run too (each effect simulated, at twice the particles).
  int particles = 0;
  const std::string headless = play(5, Effects::headless);
  EXPECT_EQ(play(5, Effects::doubled, &particles), headless) << "drawing twice the particles changed the match";
  EXPECT_GT(particles, 0) << "no particle effect ran: the comparison shows nothing";
  EXPECT_EQ(play(5, Effects::off), headless) << "switching the effects off changed the match";
}

TEST(VisualRandom, IsSeededFromTheWorldAndApartFromItsSource) {
  auto sequence = [](uint64_t seed) {
    engine::World world({.seed = seed});
    engine::Random& visual = engine::VisualRandom::of(world);
    EXPECT_EQ(&visual, &engine::VisualRandom::of(world)) << "one source per world";
    EXPECT_NE(&visual, &world.random());
    std::string s;
    for (int i = 0; i < 4; ++i) s += std::to_string(visual.nextU32()) + ",";
    return s;
  };
  EXPECT_EQ(sequence(3), sequence(3));
  EXPECT_NE(sequence(3), sequence(4));
  engine::World world({.seed = 3});
  engine::Random game(3);
  EXPECT_NE(engine::VisualRandom::of(world).nextU32(), game.nextU32()) << "the visual sequence repeats the game's";
}

}  // namespace
}  // namespace kestrune::content
