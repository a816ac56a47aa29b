#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/render/Renderer.h"
#include "tests/combat/CombatFixture.h"

namespace kestrune::testing {
namespace {

constexpr float kTimingFrame = 0.0625f;  // seconds; a power of two keeps the countdowns exact

struct TimingCase {
  const char* name;
  float count, interval, reload;
  float offFrom, offTo;  // the turret has no target for frames ending in (offFrom, offTo]
  float horizon;         // seconds simulated
  std::vector<float> shots;  // seconds at which a shot is fired
};

// The level step rewrites the intervals of a robot's first two records every frame, so the gun
// under test is bound to a record after them.
constexpr size_t kOwnRecord = 2;
std::vector<Weapons> afterTheLevelledPair(std::vector<Weapons> own) {
  std::vector<Weapons> records{gunRecord(1, 5, 0.4f, 2), gunRecord(1, 5, 0.4f, 2)};
  records.insert(records.end(), own.begin(), own.end());
  return records;
}

class WeaponTiming : public CombatFixture, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(WeaponTiming, FiresBurstsAndReloadsOnTime) {
  const TimingCase& c = GetParam();
  configs->isGameStarted = false;  // the test holds the turret's flag itself
  robotController& rc = spawn({.name = "gunner", .weapons = afterTheLevelledPair({gunRecord(1, c.count, c.interval, c.reload)})}, {0, 0, 0});
  turretController& turret = turretOf(rc);
  weapon& gun = gunOf(rc, kOwnRecord);
  world.step(0.0f);  // a frame of no length: the gun reads its record before its first counted frame
  std::vector<float> shots;
  const int frames = int(c.horizon / kTimingFrame);
  for (int frame = 1; frame <= frames; ++frame) {
    const float end = float(frame) * kTimingFrame;
    turret.isshooting = !(end > c.offFrom && end <= c.offTo);
    const float before = gun.bulletcount;
    world.step(kTimingFrame);
    if (gun.bulletcount < before) shots.push_back(end);
  }
  EXPECT_EQ(shots, c.shots);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponTiming,
    ::testing::Values(
        TimingCase{"magazine_of_three", 3, 0.5f, 2, 0, 0, 4.3f, {0.5f, 1.0f, 1.5f, 4.0f}},
        TimingCase{"fractional_magazine_fires_three", 2.5f, 0.25f, 1, 0, 0, 2.1f, {0.25f, 0.5f, 0.75f, 2.0f}},
        TimingCase{"frame_longer_than_interval_fires_once_per_frame", 4, 0.03125f, 0.25f, 0, 0, 0.65f,
                   {0.0625f, 0.125f, 0.1875f, 0.25f, 0.5625f, 0.625f}},
        TimingCase{"target_lost_mid_magazine_resumes_the_interval", 3, 0.5f, 2, 0.75f, 1.75f, 2.6f, {0.5f, 2.0f, 2.5f}},
        TimingCase{"target_lost_during_reload_still_reloads", 1, 0.25f, 1, 0.5f, 1.0f, 2.8f, {0.25f, 1.5f, 2.75f}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

using WeaponTest = CombatFixture;

TEST_F(WeaponTest, EachShotTakesAPooledBulletWithTheRecordAndTheShooter) {
  robotController& shooter = spawn({.name = "player", .state = robotState::player,
                                    .weapons = {gunRecord(7, 5, 0.1f, 1, 33)}}, {0, 0, 0});
  spawn({.name = "target", .state = robotState::non}, {0, 0, 10});
  run(0.2f);
  std::vector<bulletController*> out;
  for (bulletController* b : allBullets()) {
    if (b->entity().activeInHierarchy()) out.push_back(b);
  }
  ASSERT_FALSE(out.empty());
  for (bulletController* b : out) {
    EXPECT_EQ(b->bulletDamage, 7);
    EXPECT_EQ(b->myrobot.get(), &shooter.entity());
    EXPECT_EQ(b->hitPrefab, b->bluehitfab) << "the player's side";
    EXPECT_EQ(b->rn->sharedMaterial, b->mygroup);
  }
}

TEST_F(WeaponTest, AShotPlaysTheBulletsSoundOnTheShootersOwnSource) {
  configs->isGameStarted = false;
  engine::AudioSource& scene = world.createEntity("audio").add<engine::AudioSource>();
  robotController& shooter = spawn({.name = "gunner", .weapons = afterTheLevelledPair({gunRecord(1, 5, 0.25f, 1)}),
                                    .soundSource = true}, {0, 0, 0});
  robotController& other = spawn({.name = "other", .state = robotState::non, .soundSource = true}, {0, 0, 10});
  ASSERT_EQ(shooter.audiosoruce.get(), shooter.get<engine::AudioSource>()) << "fetched on creation";
  // The gun's next bullet is a parked copy that carries a firing sound.
  weapon& gun = gunOf(shooter, kOwnRecord);
  const engine::AudioClipPtr bang = engine::AudioClip::create("bang", std::vector<std::int16_t>(4410, 0), 44100);
  engine::Entity& parked = ObjectPool::take(world, *gun.bulletFap, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  parked.get<bulletController>()->sound = bang;
  ObjectPool::giveBack(world, parked);

  turretOf(shooter).isshooting = true;
  world.steps(4, kTimingFrame);  // the shot at 0.25 s
  ASSERT_EQ(gun.bulletcount, 4);
  EXPECT_EQ(shooter.audiosoruce->clip, bang);
  EXPECT_TRUE(shooter.audiosoruce->isPlaying());
  EXPECT_FALSE(other.audiosoruce->isPlaying());
  EXPECT_FALSE(scene.isPlaying());

  // The gun plays on whatever source the robot names, not on a source it looks up itself.
  engine::AudioSource& speaker = shooter.entity().createChild("speaker").add<engine::AudioSource>();
  shooter.audiosoruce = speaker;
  shooter.get<engine::AudioSource>()->stop();
  engine::Entity& next = ObjectPool::take(world, *gun.bulletFap, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  next.get<bulletController>()->sound = bang;
  ObjectPool::giveBack(world, next);
  world.steps(4, kTimingFrame);  // the shot at 0.5 s
  ASSERT_EQ(gun.bulletcount, 3);
  EXPECT_TRUE(speaker.isPlaying());
  EXPECT_FALSE(shooter.get<engine::AudioSource>()->isPlaying());
}

TEST_F(WeaponTest, ARobotWithoutASoundSourceStillFires) {
  configs->isGameStarted = false;
  robotController& shooter = spawn({.name = "mute", .weapons = afterTheLevelledPair({gunRecord(1, 5, 0.25f, 1)})}, {0, 0, 0});
  EXPECT_FALSE(shooter.audiosoruce);
  weapon& gun = gunOf(shooter, kOwnRecord);
  engine::Entity& parked = ObjectPool::take(world, *gun.bulletFap, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  parked.get<bulletController>()->sound = engine::AudioClip::create("bang", std::vector<std::int16_t>(441, 0), 44100);
  ObjectPool::giveBack(world, parked);
  turretOf(shooter).isshooting = true;
  world.steps(4, kTimingFrame);
  EXPECT_EQ(gun.bulletcount, 4);
}

TEST_F(WeaponTest, ReadsTheRecordAfreshAtEveryShot) {
  configs->isGameStarted = false;
  robotController& rc = spawn({.name = "gunner", .weapons = afterTheLevelledPair({gunRecord(5, 10, 0.5f, 1)})}, {0, 0, 0});
  turretOf(rc).isshooting = true;
  world.steps(8, kTimingFrame);  // first shot at 0.5 s with the old interval
  EXPECT_EQ(gunOf(rc, kOwnRecord).bulletcount, 9);
  rc.weapons[kOwnRecord].shootspeed = 0.25f;  // a level-up
  world.steps(8, kTimingFrame);               // the countdown restarted at 0.5 at the last shot
  EXPECT_EQ(gunOf(rc, kOwnRecord).bulletcount, 8);
  world.steps(4, kTimingFrame);               // and now restarts at 0.25
  EXPECT_EQ(gunOf(rc, kOwnRecord).bulletcount, 7);
}

TEST_F(WeaponTest, TwoGunsKeepIndependentRhythms) {
  configs->isGameStarted = false;
  robotController& rc = spawn({.name = "twin", .weapons = afterTheLevelledPair({gunRecord(1, 10, 0.25f, 1), gunRecord(1, 10, 0.5f, 1)})},
                              {0, 0, 0});
  turretOf(rc).isshooting = true;
  world.steps(16, kTimingFrame);  // one second
  EXPECT_EQ(gunOf(rc, kOwnRecord).bulletcount, 6);
  EXPECT_EQ(gunOf(rc, kOwnRecord + 1).bulletcount, 8);
}

}  // namespace
}  // namespace kestrune::testing
