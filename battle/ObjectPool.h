#pragma once
// Reusable copies of templates: bullets and short-lived effects are taken from here and given
// back instead of being created and destroyed per use.
//
// One pool is in use at a time: the pool object placed in the scene, or, when the scene has none
// the first time the pool is used, one created then that is kept across scene loads. Game code
// calls the static take/giveBack with its world and never holds the pool.
//
// A kept pool empties its stores at every scene load (parked copies and copies it handed out
// that would otherwise follow it into the next scene are destroyed). Copies are made fresh in
// the new scene, so they never carry references to objects of the previous one (a reused bullet
// would otherwise keep the HUD of the last battle).
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class PooledCopy;

class ObjectPool : public engine::Component {
 public:
  // Where parked copies wait, in world units: far from anything a battle looks at.
  static constexpr float kParkingCoordinate = 10000.0f;
  static glm::vec3 parkingPosition() { return glm::vec3(kParkingCoordinate); }

  // Templates whose copies are parked and reused (scene data). Others are made and destroyed.
  std::vector<const engine::Template*> templates;

  // ---- entry points for game code -----------------------------------------------------------
  // The pool in use for `world`, created (and kept across scene loads) if there is none.
  static ObjectPool& current(engine::World& world);
  static engine::Entity& take(engine::World& world, const engine::Template& tmpl, const glm::vec3& position,
                              const glm::quat& rotation);
  // Parks the copy in the pool it came from; destroys anything that was not taken from a
  // registered template (or was already given back).
  static void giveBack(engine::World& world, engine::Entity& copy);

  // ---- this pool ----------------------------------------------------------------------------
  // Reuses the first parked copy of a registered template (placed, then activated) or makes a
  // new copy, which is active from its creation. Unregistered templates always get a new copy.
  engine::Entity& take(const engine::Template& tmpl, const glm::vec3& position, const glm::quat& rotation);
  void giveBack(engine::Entity& copy);

  bool isRegistered(const engine::Template& tmpl) const;
  size_t parkedCount(const engine::Template& tmpl) const;  // still-existing parked copies
  bool keptAcrossLoads() const { return keptAcrossLoads_; }

  void onCreate() override;
  void onDestroy() override;

 private:
  // Parked copies of one template, first returned first taken. A vector with a moving head:
  // popping never frees, pushing only allocates past the reserved capacity.
  struct Store {
    const engine::Template* tmpl = nullptr;
    std::vector<engine::Ref<PooledCopy>> parked;
    size_t head = 0;  // index of the first parked copy

    bool empty() const { return head == parked.size(); }
    void push(PooledCopy& copy);
    engine::Ref<PooledCopy> pop();
  };
  static constexpr size_t kStoreReserve = 32;  // copies per template before a store grows

  Store* storeFor(const engine::Template& tmpl);
  const Store* findStore(const engine::Template& tmpl) const;
  void dropCopies();  // a kept pool at each scene load

  std::vector<Store> stores_;
  bool keptAcrossLoads_ = false;

  static engine::Ref<ObjectPool> ins;  // the pool in use (of the world that created it last)
};

}  // namespace kestrune
