// Effect lifetimes, the fade, and the two sound singletons.
#include <gtest/gtest.h>

#include "battle/ObjectPool.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/util/Log.h"
#include "content/ArenaContent.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/AudioHandler.h"
#include "presentation/EffectBloom.h"
#include "presentation/ZoneWallLook.h"
#include "presentation/OndestroyEffect.h"
#include "presentation/ParticleUnparent.h"
#include "presentation/destroyOnlick.h"
#include "presentation/moveSound.h"
#include "battle/unspawnAfter.h"
#include "presentation/xpeffect.h"

namespace kestrune {
namespace {

// Exercises small battle and presentation components, each in a world built by hand: a test adds
// the component and what it works on, advances simulated time with world.step and reads the public
// state back. Delays are bracketed by a check shortly before and one shortly after the expected
// moment. Pooled effects are taken from ObjectPool and find their own way back, so the same entity
// is followed through several lives. The sound tests put a counting backend under the AudioSystem,
// whose clock is the world's time, so playback needs no real waiting.
constexpr float kFrame = 1.0f / 60.0f;
const glm::quat kNoRotation(1, 0, 0, 0);

void runFor(engine::World& world, double seconds, float frame = 0.02f) {
  // The small margin absorbs rounding in the summed frame times. Ten steps of 0.02f add up to
  // slightly less than 0.2, and without the margin an eleventh step would run.
  const double end = world.time().time() + seconds - 1e-6;
  while (world.time().time() < end) world.step(frame);
}

struct PooledEffectFixture : ::testing::Test {
  engine::World world;
  engine::Template hit{"hit", [](engine::Entity& root) { root.add<unspawnAfter>(); }};
  // Must stay below world and hit: members are initialised in declaration order, and registered()
  // uses both. The pool is given the address of hit, so the template has to stay in place while
  // the pool is used.
  ObjectPool& pool = registered();
  ObjectPool& registered() {
    ObjectPool& p = ObjectPool::current(world);
    p.templates.push_back(&hit);
    return p;
  }
  engine::Entity& take() { return ObjectPool::take(world, hit, {1, 0, 1}, kNoRotation); }
};

TEST_F(PooledEffectFixture, BackInThePoolAfterTwoSecondsAndAFreshDelayOnReuse) {
  engine::Entity& effect = take();
  runFor(world, 1.9);
  EXPECT_EQ(pool.parkedCount(hit), 0u);
  runFor(world, 0.2);
  EXPECT_EQ(pool.parkedCount(hit), 1u);
  // Time spent parked must not count towards the next delay, which is why the effect rests here
  // before it is taken again.
  runFor(world, 1.0);  // parked for a second
  EXPECT_EQ(&take(), &effect);
  runFor(world, 1.9);
  EXPECT_EQ(pool.parkedCount(hit), 0u) << "the delay starts again when taken";
  runFor(world, 0.2);
  EXPECT_EQ(pool.parkedCount(hit), 1u);
}

TEST_F(PooledEffectFixture, ReturnedEarlyItIsNotReturnedAgainByTheOldWait) {
  engine::Entity& effect = take();
  runFor(world, 1.0);
  ObjectPool::giveBack(world, effect);
  runFor(world, 0.5);
  EXPECT_EQ(&take(), &effect);
  // The first wait would have run out at 2.0 s and the second runs until 3.5 s. At 2.5 s a
  // leftover first wait would already have parked the effect, while the second cannot have.
  runFor(world, 1.0);  // 2.5 s after the first take, 1 s after the second
  EXPECT_EQ(pool.parkedCount(hit), 0u) << "the first wait ended when it was parked";
  EXPECT_TRUE(effect.activeSelf());
}

struct FadeFixture : ::testing::Test {
  engine::World world;
  engine::Entity& xp = world.createEntity("xp");
  // Declared before fade so that the sprite has its colour when xpeffect is added; the re-enabling
  // test expects exactly this colour back.
  engine::SpriteRenderer& sprite = addSprite();
  xpeffect& fade = xp.add<xpeffect>();
  engine::SpriteRenderer& addSprite() {
    auto& s = xp.add<engine::SpriteRenderer>();
    s.color = engine::Color(1.0f, 0.8f, 0.2f, 1.0f);
    return s;
  }
  void untilFading(float frame = kFrame) {
    // The limit of 1000 frames ends the loop if the fade never starts. The assertion below leaves
    // only this helper, so a calling test carries on after it fails.
    for (int i = 0; i < 1000 && !fade.fading(); ++i) world.step(frame);
    ASSERT_TRUE(fade.fading());
  }
};

TEST_F(FadeFixture, WaitsThenKeepsOneMinusASixtiethEachFrame) {
  runFor(world, 0.9, kFrame);
  EXPECT_FALSE(fade.fading());
  EXPECT_FLOAT_EQ(sprite.color.a, 1.0f);
  untilFading();
  EXPECT_NEAR(world.time().time(), 1.0, 0.05);
  for (int i = 0; i < 30; ++i) {
    const float before = sprite.color.a;
    world.step(kFrame);
    // Each frame takes a share of what is left, not a fixed amount: 30 frames leave (59/60)^30,
    // about 0.60 of the alpha. The curve therefore nears zero without reaching it at this frame
    // time.
    EXPECT_NEAR(sprite.color.a, before * (1.0f - 1.0f / 60.0f), 1e-6f);
  }
  EXPECT_EQ(sprite.color.r, 1.0f);
  EXPECT_EQ(sprite.color.g, 0.8f);
  EXPECT_EQ(sprite.color.b, 0.2f);
}

TEST_F(FadeFixture, SpeedZeroNeverFadesAndALongFrameFadesAtOnce) {
  // At speed zero each frame keeps the whole alpha, though fading() still turns true after the
  // wait. The speed is read during the fade, so the change to 20 below acts on the very next step.
  fade.fadeSpeed = 0;
  untilFading();
  runFor(world, 2.0, kFrame);
  EXPECT_FLOAT_EQ(sprite.color.a, 1.0f);
  fade.fadeSpeed = 20;  // 20 × 0.1 s clamps to the whole alpha
  world.step(0.1f);
  EXPECT_EQ(sprite.color.a, 0.0f);
}

TEST_F(FadeFixture, ReEnablingMidFadeRestoresTheColourAndTheDelay) {
  untilFading();
  runFor(world, 0.5, kFrame);
  ASSERT_LT(sprite.color.a, 0.9f);
  // No step runs between switching off and on, so the reset has to happen within these calls and
  // not in a later frame update.
  xp.setActive(false);
  xp.setActive(true);
  EXPECT_FALSE(fade.fading());
  EXPECT_EQ(sprite.color, engine::Color(1.0f, 0.8f, 0.2f, 1.0f));
  runFor(world, 0.9, kFrame);
  EXPECT_FALSE(fade.fading()) << "the full delay again";
  EXPECT_FLOAT_EQ(sprite.color.a, 1.0f);
  untilFading();
}

TEST(xpeffect, WithoutASpriteRendererNothingFades) {
  engine::World world;
  xpeffect& fade = world.createEntity("xp").add<xpeffect>();
  runFor(world, 2.0);
  EXPECT_TRUE(fade.fading());  // the wait runs; the fade has nothing to act on
}

// Counts how often a sound is started, around the null backend.
class CountingBackend : public engine::AudioBackend {
 public:
  // The inner backend takes its time from the world, so a clip ends after simulated seconds. The
  // lambda holds a reference to the world, which must outlive the backend.
  explicit CountingBackend(engine::World& world) : inner_([&world] { return world.time().time(); }) {}
  bool isNull() const override { return true; }
  std::string name() const override { return "counting"; }
  engine::AudioVoice play(const engine::AudioClipPtr& clip, float volume, bool loop) override {
    ++starts;
    lastVolume = volume;
    return inner_.play(clip, volume, loop);
  }
  void stop(engine::AudioVoice voice) override { inner_.stop(voice); }
  bool isPlaying(engine::AudioVoice voice) const override { return inner_.isPlaying(voice); }
  // Leaves lastVolume alone: that field holds the volume given when a sound was last started, not
  // later changes.
  void setVolume(engine::AudioVoice voice, float volume) override { inner_.setVolume(voice, volume); }
  int starts = 0;
  float lastVolume = -1;

 private:
  engine::NullAudioBackend inner_;
};

struct MoveSoundFixture : ::testing::Test {
  engine::World world;
  // Initialised before the source and the sound, so the audio system is in the world before either
  // exists. The world owns the backend; install() takes the reference before the pointer is moved,
  // and moving it does not move the object.
  CountingBackend& backend = install();
  engine::Entity& holder = world.createEntity("moveSound");
  engine::AudioSource& source = holder.add<engine::AudioSource>();
  moveSound& sound = holder.add<moveSound>();
  CountingBackend& install() {
    auto counting = std::make_unique<CountingBackend>(world);
    CountingBackend& ref = *counting;
    world.addSystem(std::make_unique<engine::AudioSystem>(world, std::move(counting)));
    return ref;
  }
  MoveSoundFixture() {
    sound.robot = engine::clipsynth::moveRobot();
    sound.spider = engine::clipsynth::moveSpider();
    sound.traks = engine::clipsynth::moveTrak();
    sound.source = source;
    // A looping source does not end by itself, so when it falls silent in these tests, moveSound
    // has stopped it.
    source.loop = true;
  }
};

TEST_F(MoveSoundFixture, KeptAliveByCallsEveryFrameAndStopsSoonAfterTheLast) {
  EXPECT_EQ(moveSound::ins.get(), &sound);
  for (int i = 0; i < 120; ++i) {
    sound.playMoveSound(MoveType::trak);
    world.step(kFrame);
  }
  EXPECT_EQ(backend.starts, 1) << "not restarted while it plays";
  EXPECT_EQ(source.clip, sound.traks);
  EXPECT_FLOAT_EQ(backend.lastVolume, 0.4f);
  EXPECT_TRUE(source.isPlaying());
  int framesUntilSilent = 0;
  while (source.isPlaying() && framesUntilSilent < 100) {
    world.step(kFrame);
    ++framesUntilSilent;
  }
  // The stop is due 0.2 s after the last call, which is 12 frames at 1/60 s. The two bounds allow
  // 12 or 13, because the stop can only be seen at a frame's end.
  EXPECT_LE(framesUntilSilent * kFrame, 0.2f + kFrame + 1e-4f);
  EXPECT_GE(framesUntilSilent * kFrame, 0.2f - 1e-4f);
}

TEST_F(MoveSoundFixture, ClipAndVolumeByKindAndAChangeWaitsForTheStop) {
  struct Case {
    MoveType kind;
    // A pointer to member, so each case names the moveSound field whose clip it expects and reads
    // it from the fixture's own object.
    engine::AudioClipPtr moveSound::*clip;
    float volume;
  };
  for (const Case& c : {Case{MoveType::robot, &moveSound::robot, 0.3f}, Case{MoveType::spider, &moveSound::spider, 0.2f},
                        Case{MoveType::trak, &moveSound::traks, 0.4f}}) {
    sound.playMoveSound(c.kind);
    EXPECT_EQ(source.clip, sound.*c.clip);
    EXPECT_FLOAT_EQ(source.volume, c.volume);
    sound.playMoveSound(c.kind == MoveType::robot ? MoveType::spider : MoveType::robot);
    EXPECT_EQ(source.clip, sound.*c.clip) << "still playing: the kind change waits";
    // Half a second without calls is well past the 0.2 s hold, so the next case starts from
    // silence and can choose its own clip.
    runFor(world, 0.5, kFrame);
    ASSERT_FALSE(source.isPlaying());
  }
  // Clip and volume are set to a pair that none of the cases uses, so a fallback to a known kind
  // would show. The sound is still started, since the backend receives the 0.7.
  source.clip = sound.spider;
  source.volume = 0.7f;
  sound.playMoveSound(static_cast<MoveType>(7));
  EXPECT_EQ(source.clip, sound.spider) << "an unknown kind keeps the source as it is";
  EXPECT_FLOAT_EQ(backend.lastVolume, 0.7f);
}

TEST(AudioHandler, PlayChangesNothingForAnyName) {
  engine::World world;
  engine::Entity& holder = world.createEntity("audio");
  engine::AudioSource& source = holder.add<engine::AudioSource>();
  // With a clip in place the source could play, so the silence checked below comes from Play
  // itself.
  source.clip = engine::clipsynth::pickUp();
  AudioHandler& handler = holder.add<AudioHandler>();
  EXPECT_EQ(AudioHandler::ins.get(), &handler);
  for (const char* name : {"land", "changebot", "item", "button", ""}) {
    AudioHandler::ins->Play(name);
    EXPECT_FALSE(source.isPlaying()) << '"' << name << '"';
  }
  AudioHandler& later = world.createEntity("second").add<AudioHandler>();
  EXPECT_EQ(AudioHandler::ins.get(), &later) << "the last one created wins";
  world.destroy(later.entity());
  world.step(0.02f);
  // The first handler still exists here, yet ins does not go back to it: it empties when the
  // handler it names is destroyed.
  EXPECT_FALSE(AudioHandler::ins) << "a request with no handler left is ignored by the caller's check";
}

TEST(OndestroyEffect, LeavesTheEffectWhereTheObjectWasDestroyed) {
  engine::World world;
  engine::Template smoke("smoke", [](engine::Entity& root) { root.setTag("smoke"); });
  engine::Entity& crate = world.createEntity("crate");
  crate.transform().setPosition({4, 1, 9});
  crate.transform().setEulerAngles({0, 90, 0});
  crate.add<OndestroyEffect>().DestroyEffect = &smoke;
  // Capturing starts before the destruction so that the message is caught. The second step below
  // also shows that it is logged once and not each frame.
  engine::log::Capture log;
  world.destroy(crate);
  world.step(0.02f);
  world.step(0.02f);
  EXPECT_EQ(log.count("detroyeffect is here"), 1u);
  engine::Entity* left = world.findWithTag("smoke");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->transform().position(), glm::vec3(4, 1, 9));
  EXPECT_NEAR(left->transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST(ParticleUnparent, TrailsAreDetachedStopEmittingAndGoLater) {
  engine::World world;
  engine::Entity& bullet = world.createEntity("bullet");
  bullet.transform().setPosition({10, 1, 10});
  engine::Entity& trail = bullet.createChild("trail");
  trail.transform().setLocalPosition({0, 0, -0.5f});
  engine::ParticleSystem& particles = trail.add<engine::ParticleSystem>();
  engine::Entity& gone = bullet.createChild("gone");
  ParticleUnparent& unparent = bullet.add<ParticleUnparent>();
  unparent.timeToDestroy = 1.0f;
  unparent.ParticleChild = {trail, gone};
  engine::log::Capture log;
  world.step(0.02f);
  EXPECT_TRUE(log.contains("particleunparent"));
  particles.play();
  // Leaves a dead entry in ParticleChild, so that detaching has to pass over a child that was
  // destroyed earlier.
  world.destroy(gone);
  world.step(0.02f);

  // Detaching happens inside this call, as no step runs before the checks. The trail keeps its
  // world position: z 10 plus the local -0.5 gives 9.5.
  bullet.setActive(false);  // parked
  EXPECT_EQ(trail.parent(), nullptr);
  EXPECT_EQ(trail.transform().position(), glm::vec3(10, 1, 9.5f)) << "it stays where it was";
  EXPECT_FALSE(particles.isEmitting());
  // The plain reference dangles once the trail is destroyed, so its end is observed through a Ref,
  // which then tests false.
  const engine::Ref<engine::Entity> trailRef = trail;
  runFor(world, 0.9);
  EXPECT_TRUE(trailRef);
  runFor(world, 0.2);
  EXPECT_FALSE(trailRef);
  bullet.setActive(true);
  bullet.setActive(false);  // nothing left to detach
  EXPECT_TRUE(bullet.children().empty());
}

TEST(destroyOnlick, DestroysTheGivenObject) {
  engine::World world;
  destroyOnlick& button = world.createEntity("button").add<destroyOnlick>();
  engine::Entity& panel = world.createEntity("panel");
  const engine::Ref<engine::Entity> ref = panel;
  button.onDestroyClick(panel);
  // A null object is accepted and ignored. Destruction is carried out during the step, so the Ref
  // is tested after it.
  button.onDestroyClick(nullptr);
  world.step(0.02f);
  EXPECT_FALSE(ref);
}

// The pooled explosion as the battle uses it: every layer of its look starts small and bright
// each time it is taken, grows and is gone before the effect returns to the pool.
TEST(EffectBloom, ThePooledExplosionBurstsFadesAndBurstsAgainOnReuse) {
  engine::World world;
  const engine::Template& explosion = *content::arenaTemplates().explosions.at(0);
  ObjectPool::current(world).templates.push_back(&explosion);
  engine::Entity& effect = ObjectPool::take(world, explosion, {10, 2, 10}, kNoRotation);
  world.step(0.02f);
  std::vector<EffectBloom*> layers;
  for (engine::Entity* child : effect.children()) {
    if (auto* bloom = child->get<EffectBloom>()) layers.push_back(bloom);
  }
  ASSERT_GE(layers.size(), 3u) << "flash, fireball, smoke at least";
  struct Seen {
    float scale, alpha;
  };
  auto look = [](EffectBloom* b) {
    return Seen{b->transform().localScale().x, b->get<engine::MeshRenderer>()->materialColor().a};
  };
  std::vector<Seen> early;
  for (EffectBloom* b : layers) {
    early.push_back(look(b));
    EXPECT_GT(early.back().alpha, 0.4f) << b->entity().name() << " shows at once";
  }
  runFor(world, 0.2);
  for (size_t i = 0; i < layers.size(); ++i) {
    const Seen now = look(layers[i]);
    EXPECT_GT(now.scale, early[i].scale) << layers[i]->entity().name() << " grows";
    EXPECT_LT(now.alpha, early[i].alpha) << layers[i]->entity().name() << " fades";
  }
  runFor(world, 1.7);  // 1.92 s in: every layer has run its time, the effect is still out
  // The effect must still be active here; otherwise the hidden meshes could not be credited to the
  // blooms having run out.
  ASSERT_TRUE(effect.activeSelf());
  for (EffectBloom* b : layers) {
    EXPECT_FLOAT_EQ(b->progress(), 1.0f) << b->entity().name();
    EXPECT_FALSE(b->get<engine::MeshRenderer>()->visible) << b->entity().name() << " is gone";
  }
  runFor(world, 0.2);
  EXPECT_FALSE(effect.activeSelf()) << "back in the pool";

  engine::Entity& again = ObjectPool::take(world, explosion, {30, 2, 30}, kNoRotation);
  EXPECT_EQ(&again, &effect) << "the parked copy is reused";
  // One step after the take puts the layers at the same age as the early samples, which is what
  // makes the alphas comparable.
  world.step(0.02f);
  for (size_t i = 0; i < layers.size(); ++i) {
    EXPECT_TRUE(layers[i]->get<engine::MeshRenderer>()->visible);
    EXPECT_NEAR(look(layers[i]).alpha, early[i].alpha, 1e-4f) << layers[i]->entity().name() << " bright again";
  }
}

TEST(ZoneWallLook, KeepsItsHeightInWorldUnitsWhileTheZoneShrinks) {
  engine::World world;
  engine::Entity& zone = world.createEntity("safezone");
  zone.transform().setLocalScale(glm::vec3(150.0f));
  engine::Entity& wall = zone.createChild("wall look");
  wall.add<engine::MeshRenderer>(engine::PrimitiveMesh::cylinder, engine::Material::create({0.3f, 0.85f, 1.0f, 0.35f}, false));
  ZoneWallLook& look = wall.add<ZoneWallLook>();
  look.height = 6.0f;
  for (float scale : {150.0f, 40.0f, 2.5f}) {
    zone.transform().setLocalScale(glm::vec3(scale));
    world.step(0.02f);
    // The wall's local height has to make up for the zone's scale: 6 / 150 = 0.04 at first, 6 / 40
    // = 0.15, then 6 / 2.5 = 2.4. Its x scale is left to follow the parent.
    EXPECT_NEAR(wall.transform().lossyScale().y, 6.0f, 1e-3f) << "zone scale " << scale;
    EXPECT_NEAR(wall.transform().lossyScale().x, scale, 1e-3f) << "its radius follows the zone";
    const float alpha = wall.get<engine::MeshRenderer>()->materialColor().a;
    // The limits are read from the component, so other alpha settings need no change here; the
    // margin is for rounding.
    EXPECT_GE(alpha, look.alphaLow - 1e-5f);
    EXPECT_LE(alpha, look.alphaHigh + 1e-5f);
  }
  zone.transform().setLocalScale(glm::vec3(0.0f));  // the zone has closed
  world.step(0.02f);
  // With the zone at scale zero, 6 / 0 would give an infinite local height, so the look has to use
  // exactly zero instead.
  EXPECT_EQ(wall.transform().localScale().y, 0.0f) << "no division by zero";
}

}  // namespace
}  // namespace kestrune
