#pragma once
// The physics of a World: keeps the simulation in step with the entities and delivers the
// trigger and contact callbacks.
//
// Each fixed step (after every component's onPhysicsStep):
//   1. entities moved by code since the last step teleport their bodies and shapes; changed
//      sizes, scales and layers are applied;
//   2. the simulation advances by one step (pending movePosition/moveRotation first);
//   3. dynamic and moved kinematic bodies write their pose back to their entities;
//   4. pair events go out, sorted by the pair's shape ids (creation order): for each pair, the
//      first shape's side hears about the second, then the second's side about the first.
//      Each side is every enabled component on the collider's entity and on its body's entity.
//
// Ending pairs on removal: a collider that is disabled, deactivated or destroyed, or whose
// body goes away, ends each pair it was in. The ends arrive in the next step's dispatch, before
// that step's other events, so an "inside" never goes stale. A collider that is destroyed before
// that dispatch delivers its ends while it is destroyed (end of the frame), since afterwards there
// is no collider left to name as the other side.
//
// Parking: when a body's or collider's entity is deactivated (not destroyed, not just the
// component switched off) its body or shape is parked in the simulation instead of removed, and
// unparked when the entity is active again. Pairs end exactly as on removal and a parked shape
// takes part in no pair, callback or query; it comes back under a fresh shape id, as a new one
// would. Reusing a pooled copy this way allocates nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class Entity;
class RigidBody;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  Entity* body = nullptr;     // the entity with the hit shape's body, or the shape's entity when static
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;      // world units from the origin
};

class PhysicsSystem : public System {
 public:
  static constexpr uint32_t kAllLayers = ~0u;

  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  // The layer collision matrix (project data).
  const physics::LayerMatrix& layers() const { return simulation_.layers(); }
  void setLayers(const physics::LayerMatrix& layers) { simulation_.setLayers(layers); }
  void setCollides(int layerA, int layerB, bool collides) { simulation_.setCollides(layerA, layerB, collides); }
  void setGravity(const glm::vec3& gravity) { simulation_.setGravity(gravity); }

  void fixedStep(float dt) override;
  // A scene that leaves nothing in the simulation behind hands the next one a new simulation:
  // the library's world keeps the history of every object it held. The part that showed: the
  // broadphase's two bounding-volume trees, empty again, keep the state of their incremental
  // rebalancing, so the same objects build other trees, pairs are found in another order and
  // contacts come out different by rounding. A battle built after the menu must resolve its
  // contacts exactly as one built in a fresh process.
  void betweenScenes() override;

  // Colliders overlapping the sphere on a layer in layerMask, in creation order of their shapes.
  std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                       bool includeTriggers = true);
  // The same into `out` (cleared first), for callers that scan often and keep a buffer.
  void overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, bool includeTriggers,
                     std::vector<Collider*>& out);
  std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    uint32_t layerMask = kAllLayers, bool includeTriggers = false);

  // The solid colliders on a layer in layerMask that a box of `halfExtents` (world units) touches
  // while it moves from `from` to `to` keeping `rotation`: one hit per collider, nearest first, a
  // collider it starts inside at distance 0. Into `out` (cleared first): a bullet asks this every
  // step, so a kept buffer makes it allocate nothing. It sees what game code did up to the first
  // sweep since the last step: the many sweeps of one step share one pass over all colliders.
  void sweepBox(const glm::vec3& halfExtents, const glm::quat& rotation, const glm::vec3& from, const glm::vec3& to,
                uint32_t layerMask, std::vector<RaycastHit>& out);

  physics::PhysicsWorld& simulation() { return simulation_; }

  // Called by the components.
  void addBody(RigidBody& body);
  void removeBody(RigidBody& body);
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void colliderDestroyed(Collider& collider);
  void bodyDestroyed(RigidBody& body);
  void reshaped(Collider& collider);  // a setter changed its shape
  void bodyMoved(RigidBody& body);    // its first movePosition or moveRotation since the last step
  void bodyKindChanged() { ++bodiesRevision_; }  // kinematic or not: written back or not

 private:
  struct Entry {
    Ref<Collider> collider;
    Collider* raw = nullptr;  // identifies the collider's entries when it is destroyed
    Ref<Entity> bodyEntity;   // the entity of the body it was last attached to
    bool removed = false;
  };

  // Entries by shape id, looked up for both shapes of every pair event: open addressing in a
  // power-of-two table. Pooled shapes come back under fresh ids, so the table grows with the
  // number of entries held, never with the ids handed out, and reuses its buffers once warm.
  class EntryTable {
   public:
    const Entry* find(physics::ShapeId id) const;
    Entry* find(physics::ShapeId id) { return const_cast<Entry*>(std::as_const(*this).find(id)); }
    Entry& insert(physics::ShapeId id);  // a fresh entry; id must not be held
    void erase(physics::ShapeId id);
    void clear();

   private:
    static constexpr physics::ShapeId kEmpty = 0;         // shape ids start at 1
    static constexpr physics::ShapeId kErased = ~physics::ShapeId{0};
    struct Slot {
      physics::ShapeId id = kEmpty;
      Entry entry;
    };
    size_t home(physics::ShapeId id) const { return (id * 0x9E3779B1u) & (slots_.size() - 1); }
    void rebuild(size_t capacity);
    std::vector<Slot> slots_;
    std::vector<Slot> spare_;  // the buffer of the last rebuild, for the next one
    size_t held_ = 0;          // entries
    size_t used_ = 0;          // entries and erased slots
  };

  // An entity with a body or colliders of ours: its transform tells us when it moves.
  struct Follower {
    Transform* transform = nullptr;  // null while the slot is free
    RigidBody* bodies = nullptr;     // chained through RigidBody::nextFollower_
    Collider* colliders = nullptr;   // chained through Collider::nextFollower_
  };

  void syncFromEntities();
  void syncBody(RigidBody& body);
  Follower& follow(Transform& transform);
  void unfollow(Transform& transform);
  void followBody(RigidBody& body);
  template <class T>
  static void unlink(T*& head, T& node);
  void unfollowBody(RigidBody& body);
  void followCollider(Collider& collider);
  void unfollowCollider(Collider& collider);
  void syncCollider(Collider& collider, bool force);
  void writeBack();
  void dispatch(const std::vector<physics::PairEvent>& events);
  void deliver(const physics::PairEvent& event, const Entry& self, const Entry& other, bool selfIsA);
  void reattachSubtree(Entity& root);
  void reattach(Collider& collider);
  RigidBody* findBody(Collider& collider) const;
  physics::Pose shapePose(Collider& collider, RigidBody* body) const;
  Collider* colliderOf(physics::ShapeId shape) const;
  void setBodyEntity(Collider& collider);
  Entry& newEntry(physics::ShapeId shape);
  void parkBody(RigidBody& body);
  void parkCollider(Collider& collider);

  physics::PhysicsWorld simulation_;
  std::vector<Ref<RigidBody>> bodies_;    // enabled bodies, in the order they were enabled
  std::vector<Ref<Collider>> colliders_;  // enabled colliders, in the order they were enabled
  EntryTable shapes_;
  std::vector<physics::ShapeId> removedShapes_;  // dropped from shapes_ after their ends went out
  // Buffers kept between steps for their capacity, so a step allocates nothing.
  std::vector<physics::ShapeId> ended_;
  std::vector<physics::PairEvent> dispatching_;
  std::vector<physics::PairEvent> destroyedEnds_;
  std::vector<physics::ShapeId> destroyedShapes_;
  std::vector<physics::RayHit> sweepHits_;
  std::vector<physics::ShapeId> overlapIds_;
  uint64_t steps_ = 0;             // fixed steps taken
  uint64_t sweepSyncedStep_ = ~0ull;  // steps_ when a sweep last brought the simulation up to date
  // Bodies by depth in the tree, parents first: rebuilt only when the bodies or the parenting
  // of any entity changed since it was made.
  std::vector<std::pair<int, Ref<RigidBody>>> writeOrder_;
  std::vector<std::pair<int, Ref<RigidBody>>> writeFound_;  // the bodies as listed, with depths
  // What a step writes back: the places in writeOrder_ of the dynamic bodies, and of the
  // kinematic ones moved since the last step. Resting kinematic bodies are passed by unvisited.
  std::vector<uint32_t> writeDynamic_;
  std::vector<Ref<RigidBody>> bodyMoves_;
  std::vector<uint32_t> writing_;
  uint64_t bodiesRevision_ = 1;        // moves whenever bodies_ changes
  uint64_t writeOrderBodies_ = 0;      // bodiesRevision_ the order was made for
  uint64_t writeOrderParenting_ = 0;   // Entity::parentingRevision() the order was made for
  std::vector<Collider*> subtree_;
  // Only what moved or changed since the last sync is synced: the followers whose transforms
  // moved or whose entity's layer changed (their slots, appended by the transforms) and the
  // colliders whose shape changed. Each sync goes in enable order, as if every body and then
  // every collider were compared.
  std::vector<Follower> followers_;
  std::vector<uint32_t> freeFollowers_;
  std::vector<uint32_t> moves_;
  std::vector<Collider*> reshaped_;
  std::vector<RigidBody*> movedBodies_;
  std::vector<Collider*> movedColliders_;
  uint64_t enabled_ = 0;  // bodies and colliders enabled so far: their order_
  bool stepping_ = false;
  uint64_t shapesVersion_ = 0;  // bumped whenever shapes_ or one of its entries changes
};

}  // namespace engine
