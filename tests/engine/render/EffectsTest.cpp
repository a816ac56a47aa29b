// Particles and trails stepped by hand, with no GPU.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/ParticleEmitter.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/TrailPath.h"
#include "engine/util/Random.h"

namespace engine {
namespace {

TEST(ParticleEmitter, emitsAtItsRateLivesItsLifetimeAndStopsEmittingOnStop) {
  // A fixed seed makes the random draws repeat from run to run.
  Random random(7);
  ParticleEmitter e;
  e.settings.emitRate = 50;  // per second
  e.settings.lifetime = 0.5f;
  e.settings.burst = 0;
  const glm::vec3 origin(1, 2, 3);
  EXPECT_FALSE(e.isEmitting());
  e.play(random, origin);
  EXPECT_TRUE(e.isEmitting());
  // 50 per second for 0.2 s gives 10 particles, none yet old enough to expire. The tolerance of
  // one allows for a fraction of a particle still pending at a step boundary.
  for (int i = 0; i < 10; ++i) e.simulate(0.02f, random, origin);  // 0.2 s
  EXPECT_NEAR(static_cast<int>(e.particles().size()), 10, 1);
  for (int i = 0; i < 40; ++i) e.simulate(0.02f, random, origin);  // 1 s in all: steady state
  EXPECT_NEAR(static_cast<int>(e.particles().size()), 25, 2) << "rate x lifetime";
  e.stop();
  EXPECT_FALSE(e.isEmitting());
  EXPECT_TRUE(e.isAlive()) << "particles in flight live on after stop";
  // Two steps of 0.26 s make 0.52 s, just over the 0.5 s lifetime. The first removes the older
  // particles, and the second outlasts even one born right before stop.
  e.simulate(0.26f, random, origin);
  EXPECT_LT(e.particles().size(), 25u);
  e.simulate(0.26f, random, origin);
  EXPECT_TRUE(e.particles().empty());
  EXPECT_FALSE(e.isAlive());
}

TEST(ParticleEmitter, burstsRespectTheCapAndColourAndSizeFollowTheAge) {
  Random random(3);
  ParticleEmitter e;
  // With no steady emission the burst is the only source, so the count shows the cap alone: 30
  // requested, 20 kept. The burst is emitted inside play, before any simulate call.
  e.settings.emitRate = 0;
  e.settings.burst = 30;
  e.settings.maxParticles = 20;
  e.settings.lifetime = 1.0f;
  e.settings.speed = 4.0f;
  e.settings.startSize = 1.0f;
  e.settings.endSize = 0.0f;
  e.settings.startColor = Color(1, 0.5f, 0, 1);
  e.settings.endColor = Color(1, 0.5f, 0, 0);
  e.play(random, {0, 0, 0});
  ASSERT_EQ(e.particles().size(), 20u);
  // A quarter of the one-second lifetime: each particle travels 4 x 0.25 = 1 unit, while size and
  // alpha, both going from 1 to 0, reach 0.75.
  e.simulate(0.25f, random, {0, 0, 0});
  for (const auto& p : e.particles()) EXPECT_NEAR(glm::length(p.position), 1.0f, 1e-3f) << "speed x time";
  ParticleDraw draw;
  e.appendTo(draw);
  ASSERT_EQ(draw.particles.size(), 20u);
  EXPECT_NEAR(draw.particles[0].size, 0.75f, 1e-4f);
  EXPECT_NEAR(draw.particles[0].color.a, 0.75f, 1e-4f);
}

TEST(ParticleEmitter, aOneShotEmitterStopsAfterItsDuration) {
  Random random(1);
  ParticleEmitter e;
  e.settings.loop = false;
  e.settings.duration = 0.1f;
  e.settings.emitRate = 100;
  e.play(random, {});
  // Four steps reach 0.08 s, short of the 0.1 s duration, and the next one reaches 0.11 s. Neither
  // check lands on the limit itself, where float rounding could decide the result.
  for (int i = 0; i < 4; ++i) e.simulate(0.02f, random, {});
  EXPECT_TRUE(e.isEmitting());
  e.simulate(0.03f, random, {});
  EXPECT_FALSE(e.isEmitting());
}

TEST(TrailPath, keepsRecentPointsFadingFromHeadToTailAndClears) {
  TrailPath trail;
  trail.time = 0.45f;
  trail.minVertexDistance = 0.5f;
  trail.startWidth = 0.4f;
  trail.endWidth = 0.0f;
  // Successive positions are 1 unit apart, above the 0.5 minimum, so distance never holds back a
  // point and age alone decides how many remain.
  for (int i = 0; i <= 10; ++i) trail.update({i * 1.0f, 0, 0}, i * 0.1);
  // Points born within the last 0.45 s survive: t = 0.6 .. 1.0.
  EXPECT_EQ(trail.pointCount(), 5u);
  const double now = 1.1;
  // At 1.1 s the cutoff is 1.1 - 0.45 = 0.65 s, so the point born at 0.6 s goes. The move from x =
  // 10 to 10.2 is too short to add another, which leaves 4 of the 5.
  trail.update({10.2f, 0, 0}, now);  // closer than minVertexDistance: no new point, head moves
  EXPECT_EQ(trail.pointCount(), 4u) << "the oldest expired";
  const LineDraw line = trail.line(now);
  ASSERT_GE(line.points.size(), 2u);
  EXPECT_EQ(line.points.front(), glm::vec3(10.2f, 0, 0)) << "the ribbon starts at the head";
  EXPECT_NEAR(line.widths.front(), 0.4f, 1e-4f);
  EXPECT_LT(line.widths.back(), line.widths.front());
  EXPECT_LT(line.colors.back().a, line.colors.front().a);
  trail.clear();
  EXPECT_EQ(trail.pointCount(), 0u);
  // A ribbon segment needs two points, so fewer than two gives no geometry.
  EXPECT_LT(trail.line(now).points.size(), 2u) << "a cleared trail draws nothing";
}

TEST(TextRasterizer, rendersCachesAndForgetsUnusedTexts) {
  auto opened = TextRasterizer::open();
  ASSERT_TRUE(opened) << opened.error();
  // The rasterizer is reached through the result, so opened must stay in scope as long as this
  // reference is used.
  TextRasterizer& text = **opened;
  const auto small = text.texture("Player 7", 20, false);
  ASSERT_TRUE(small);
  EXPECT_GT(small->width(), 40);
  EXPECT_GT(small->height(), 15);
  int covered = 0;
  // Channel 3 is alpha, and each comparison adds 0 or 1, so this counts the pixels that are more
  // than half opaque.
  for (int y = 0; y < small->height(); ++y)
    for (int x = 0; x < small->width(); ++x) covered += small->image().pixel(x, y)[3] > 128;
  EXPECT_GT(covered, 50) << "glyph pixels are opaque";
  // Compares pointers, not pixels: a cache hit must hand back the very same texture.
  EXPECT_EQ(text.texture("Player 7", 20, false), small) << "same text and size: cached";
  EXPECT_NE(text.texture("Player 7", 20, true), small) << "bold is another texture";
  const auto big = text.texture("Player 7", 40, false);
  EXPECT_GT(big->width(), small->width() * 3 / 2);
  const glm::ivec2 measured = text.measure("Player 7", 20, false);
  EXPECT_NEAR(measured.x, small->width(), 2);
  EXPECT_GT(text.measure("a\nb", 20, false).y, text.measure("a", 20, false).y * 3 / 2);
  EXPECT_EQ(text.texture("", 20, false), nullptr);
  // The three are the small, bold and big versions. The repeated request, the measure calls and
  // the empty text add nothing to the count.
  EXPECT_EQ(text.rasterizedCount(), 3u);
  // A label that stops being drawn leaves the cache after maxIdleFrames frames.
  text.maxIdleFrames = 2;
  // Three frames exceed the idle limit of 2, so the bold and big versions drop out. Requesting the
  // small one before each endFrame is what keeps it cached.
  for (int i = 0; i < 3; ++i) {
    text.texture("Player 7", 20, false);  // still in use every frame
    text.endFrame();
  }
  EXPECT_EQ(text.cachedCount(), 1u);
}

TEST(TextRasterizer, wrapsAtTheGivenWidth) {
  auto opened = TextRasterizer::open();
  ASSERT_TRUE(opened) << opened.error();
  TextRasterizer& text = **opened;
  const auto one = text.texture("the last robot alive wins", 20, false);
  const auto wrapped = text.texture("the last robot alive wins", 20, false, 120, 1);
  ASSERT_TRUE(one && wrapped);
  EXPECT_LE(wrapped->width(), 120);
  // At least twice the height of the single line means the text broke into two or more lines
  // instead of being cut off at 120 pixels.
  EXPECT_GE(wrapped->height(), one->height() * 2);
}

}  // namespace
}  // namespace engine
