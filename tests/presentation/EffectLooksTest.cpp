// The looks of the landing, heal and burn effects, through the templates the battle spawns: each
// shows at once, grows and fades; the pooled landing dust starts over when it is taken again, and
// the burn keeps flickering for as long as it is out. No random numbers go into any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/ObjectPool.h"
#include "content/ArenaContent.h"
#include "content/SupplyContent.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/EffectBloom.h"

namespace kestrune {
namespace {

// Plays effects in bare worlds in 0.02 s steps and reads scale, alpha and visibility from the mesh
// of each child that carries an EffectBloom. Sampling starts after one step, and later samples are
// judged against earlier ones, so the tests ask for growth, fading and repetition and prescribe no
// exact curve. Layers are matched between moments by their index in child order.
const glm::quat kNoRotation(1, 0, 0, 0);
constexpr float kStep = 0.02f;

void runFor(engine::World& world, double seconds) {
  // Rounds to the nearest whole step: 0.2 s is 10 steps, and 0.55 s, which is 27.5 steps, becomes
  // 28.
  for (int i = 0; i < int(seconds / kStep + 0.5); ++i) world.step(kStep);
}

std::vector<EffectBloom*> layersOf(engine::Entity& effect) {
  std::vector<EffectBloom*> layers;
  // Covers direct children only and skips those without a bloom, so an index into the result is
  // not an index into children().
  for (engine::Entity* child : effect.children()) {
    if (auto* bloom = child->get<EffectBloom>()) layers.push_back(bloom);
  }
  return layers;
}

struct Seen {
  float scale, alpha;
  bool visible;
};

Seen look(const EffectBloom* b) {
  const auto* mesh = b->get<engine::MeshRenderer>();
  const glm::vec3 scale = b->transform().localScale();
  // The largest axis stands for the size, so a layer that is flat in one direction still shows its
  // growth. The mesh is read without a null check: a bloom needs a MeshRenderer on its own entity.
  return {std::max({scale.x, scale.y, scale.z}), mesh->materialColor().a, mesh->visible};
}

TEST(EffectLooks, LandingAndHealShowAtOnceGrowFadeAndAreGoneInTheirTime) {
  struct Case {
    const char* name;
    const engine::Template* effect;
    size_t layers;
    double goneBy;  // seconds: every layer has run its time
  };
  for (const Case& c : {Case{"landing", content::arenaTemplates().landing, 2, 0.75},
                        Case{"heal", &content::healEffectTemplate(), 3, 0.85}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.effect, nullptr);
    engine::World world;
    engine::Entity& effect = world.spawn(*c.effect, {5, 0, 5}, kNoRotation);
    world.step(kStep);
    const std::vector<EffectBloom*> layers = layersOf(effect);
    ASSERT_EQ(layers.size(), c.layers);
    std::vector<Seen> early;
    for (const EffectBloom* b : layers) {
      early.push_back(look(b));
      EXPECT_TRUE(early.back().visible) << b->entity().name();
      EXPECT_GT(early.back().alpha, 0.4f) << b->entity().name() << " shows at once";
    }
    runFor(world, 0.2);
    for (size_t i = 0; i < layers.size(); ++i) {
      EXPECT_GT(look(layers[i]).scale, early[i].scale) << layers[i]->entity().name() << " grows";
      EXPECT_LT(look(layers[i]).alpha, early[i].alpha) << layers[i]->entity().name() << " fades";
    }
    // Landing is now sampled after 1 + 10 + 28 = 39 steps, 0.78 s, just past its 0.75 s. The
    // layers are still read here, so their entities must outlive that time.
    runFor(world, c.goneBy - 0.2);
    for (const EffectBloom* b : layers) EXPECT_FALSE(look(b).visible) << b->entity().name() << " is gone";
  }
}

TEST(EffectLooks, ThePooledLandingDustStartsOverWhenTakenAgain) {
  engine::World world;
  const engine::Template& landing = *content::arenaTemplates().landing;
  ObjectPool::current(world).templates.push_back(&landing);
  engine::Entity& effect = ObjectPool::take(world, landing, {10, 0, 10}, kNoRotation);
  world.step(kStep);
  const std::vector<EffectBloom*> layers = layersOf(effect);
  ASSERT_FALSE(layers.empty());
  std::vector<Seen> first;
  for (const EffectBloom* b : layers) first.push_back(look(b));
  runFor(world, 1.1);
  ASSERT_FALSE(effect.activeSelf()) << "back in the pool after its second";
  engine::Entity& again = ObjectPool::take(world, landing, {30, 0, 30}, kNoRotation);
  // The layer pointers date from the first take, so the loop below means something only if the
  // same entity comes back.
  ASSERT_EQ(&again, &effect) << "the parked copy is reused";
  world.step(kStep);
  for (size_t i = 0; i < layers.size(); ++i) {
    EXPECT_TRUE(look(layers[i]).visible);
    EXPECT_NEAR(look(layers[i]).alpha, first[i].alpha, 1e-4f) << layers[i]->entity().name();
    EXPECT_NEAR(look(layers[i]).scale, first[i].scale, 1e-4f) << layers[i]->entity().name();
  }
}

// What the burn looks like frame by frame over three seconds, in a fresh world.
std::vector<Seen> burnFilm() {
  engine::World world;
  engine::Entity& burn = world.spawn(*content::arenaTemplates().burn, {0, 0, 0}, kNoRotation);
  std::vector<Seen> film;
  for (int frame = 0; frame < 150; ++frame) {
    world.step(kStep);
    // The film is stored frame after frame: with two layers, layer 1 of frame 3 is entry 3 * 2 + 1
    // = 7. This needs the same number of layers in each frame.
    for (const EffectBloom* b : layersOf(burn)) film.push_back(look(b));
  }
  return film;
}

TEST(EffectLooks, TheBurnFlickersForAsLongAsItIsOutTheSameWayEveryTime) {
  const std::vector<Seen> film = burnFilm();
  ASSERT_FALSE(film.empty()) << "the burn effect has a look";
  const size_t layers = film.size() / 150;
  ASSERT_GE(layers, 2u);
  for (size_t layer = 0; layer < layers; ++layer) {
    float lowest = 1.0f, highest = 0.0f;
    int flares = 0;  // times the layer starts over bright
    for (size_t frame = 0; frame < 150; ++frame) {
      const Seen& s = film[frame * layers + layer];
      EXPECT_TRUE(s.visible) << "layer " << layer << " frame " << frame;
      lowest = std::min(lowest, s.alpha);
      highest = std::max(highest, s.alpha);
      // A flare is a jump of more than 0.2 within one frame, such as 0.1 to 0.5; a slow rise does
      // not count.
      if (frame > 0 && s.alpha > film[(frame - 1) * layers + layer].alpha + 0.2f) ++flares;
    }
    EXPECT_GT(highest, 0.4f) << "layer " << layer << " is seen";
    EXPECT_LT(lowest, 0.5f * highest) << "layer " << layer << " flickers";
    EXPECT_GE(flares, 4) << "layer " << layer << " keeps starting over in three seconds";
  }
  const std::vector<Seen> again = burnFilm();
  ASSERT_EQ(again.size(), film.size());
  for (size_t i = 0; i < film.size(); ++i) ASSERT_FLOAT_EQ(again[i].alpha, film[i].alpha) << "frame entry " << i;
}

}  // namespace
}  // namespace kestrune
