/*
 * Folds the state of a world into one number by feeding selected values, one after another, into a
 * running FNV-1a digest. stateHash fixes the order: frame count, tagged robots, bullets in flight,
 * safe zone, random source; addRobot supplies the part of a single robot. Numbers and text pass
 * through Digest, which turns them into a fixed byte form first. The order counts as much as the
 * values, so adding, dropping or moving a field makes new hashes incomparable with recorded ones.
 */
#include "content/StateHash.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "combat/bulletController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/SphereCollider.h"
#include "engine/util/Fnv.h"
#include "engine/util/Random.h"

namespace kestrune::content {
namespace {

constexpr double kPositionSteps = 1024;  // per world unit
constexpr double kAngleSteps = 65536;    // per unit of a quaternion part
constexpr double kPointSteps = 256;      // per hit point
// Cannot be mistaken for a real value: quantised results stay within 9e18 either way, and
// INT64_MIN is about -9.22e18.
constexpr int64_t kNotFinite = INT64_MIN;

// FNV-1a over the values fed to it, each in a fixed byte form.
class Digest {
 public:
  void bytes(const void* data, size_t size) { fnv_.bytes(data, size); }
  // Shifts out the low byte first, so the bytes do not depend on the machine's byte order: 258
  // becomes 2, 1 and six zeros.
  void whole(int64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(uint64_t(v) >> (8 * i));
    bytes(b, sizeof b);
  }
  // Rounds to the nearest step: at 1024 steps, 1.5 becomes 1536, while 1.0004 becomes 1024 just
  // like 1.0.
  void quantised(double v, double steps) {
    // Far beyond the arena a quantised value no longer fits: it is as telling as a marker.
    if (!std::isfinite(v) || std::abs(v * steps) > 9e18) {
      whole(kNotFinite);
      return;
    }
    whole(std::llround(v * steps));
  }
  // The length goes first so that neighbouring texts cannot run together: "ab", "c" differs from
  // "a", "bc".
  void text(const std::string& s) {
    whole(int64_t(s.size()));
    bytes(s.data(), s.size());
  }
  uint64_t value() const { return fnv_.value(); }

 private:
  engine::Fnv1a fnv_;
};

void addRobot(Digest& digest, engine::Entity& robot) {
  const glm::vec3 p = robot.transform().position();
  const glm::quat r = robot.transform().rotation();
  for (int i = 0; i < 3; ++i) digest.quantised(p[i], kPositionSteps);
  for (int i = 0; i < 4; ++i) digest.quantised(r[i], kAngleSteps);
  if (const robotController* rc = robot.get<robotController>()) {
    digest.text(rc->robotName);
    digest.whole(rc->curLevel);
    digest.whole(rc->collectedMass);
    digest.whole(int64_t(rc->botstate));
  }
  if (const healthScript* hs = robot.get<healthScript>()) {
    digest.quantised(hs->health, kPointSteps);
    digest.quantised(hs->shild, kPointSteps);
  }
}

}  // namespace

uint64_t stateHash(engine::World& world) {
  Digest digest;
  digest.whole(world.time().frameCount());
  for (const char* tag : {"robot", "itembot"}) {
    const std::vector<engine::Entity*> robots = world.findAllWithTag(tag);
    digest.whole(int64_t(robots.size()));
    for (engine::Entity* robot : robots) addRobot(digest, *robot);
  }
  // Counted during the walk, so unlike the robots' count it is fed after the positions it belongs
  // to.
  int64_t flying = 0;
  for (bulletController* bullet : world.findObjectsOfType<bulletController>()) {
    if (!bullet->isFlying()) continue;
    ++flying;
    const glm::vec3 p = bullet->entity().transform().position();
    for (int i = 0; i < 3; ++i) digest.quantised(p[i], kPositionSteps);
  }
  digest.whole(flying);
  if (engine::Entity* safe = world.findWithTag("safezone")) {
    if (const engine::SphereCollider* volume = safe->get<engine::SphereCollider>()) {
      const glm::vec3 scale = glm::abs(safe->transform().lossyScale());
      // The widest axis decides: radius 2 under scale (3, -5, 4) gives 10, fed as 10240.
      digest.quantised(volume->radius() * std::max({scale.x, scale.y, scale.z}), kPositionSteps);
    }
  }
  digest.whole(int64_t(world.random().stateHash()));
  return digest.value();
}

}  // namespace kestrune::content
