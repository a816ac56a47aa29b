#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {

// Poses closer than this (world units, quaternion components) count as unchanged, so bodies
// that write back every step do not rebuild their children's placement for rounding noise.
constexpr float kPoseEpsilon = 1e-5f;

bool samePose(const physics::Pose& a, const physics::Pose& b) {
  const glm::vec3 d = glm::abs(a.position - b.position);
  const glm::vec4 q = glm::abs(glm::vec4(a.rotation.x - b.rotation.x, a.rotation.y - b.rotation.y,
                                         a.rotation.z - b.rotation.z, a.rotation.w - b.rotation.w));
  return std::max({d.x, d.y, d.z, q.x, q.y, q.z, q.w}) <= kPoseEpsilon;
}

template <class T>
void eraseRef(std::vector<Ref<T>>& list, const T& item) {
  std::erase_if(list, [&](const Ref<T>& ref) { return ref.get() == &item || !ref; });
}

// A collider switched off parks unless it is being destroyed. A body parks only when its entity
// was deactivated (a pooled copy going back): a body switched off on its own must let its
// colliders move on to the next body up the tree, or stay as static shapes.
bool staysAround(const Component& component) {
  const Entity& entity = component.entity();
  return !component.destroyPending() && !entity.destroyPending() && entity.world() != nullptr;
}

bool colliderParks(const Collider& collider) { return staysAround(collider); }

bool bodyParks(const RigidBody& body) { return staysAround(body) && !body.entity().activeInHierarchy(); }

Component::Callback callbackOf(const physics::PairEvent& event) {
  using C = Component::Callback;
  switch (event.phase) {
    case physics::Phase::begin: return event.trigger ? C::triggerBegin : C::contactBegin;
    case physics::Phase::stay: return event.trigger ? C::triggerStay : C::contactStay;
    case physics::Phase::end: break;
  }
  return event.trigger ? C::triggerEnd : C::contactEnd;
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : System(world) {}
PhysicsSystem::~PhysicsSystem() {
  for (Follower& f : followers_) {
    if (f.transform != nullptr && f.transform->followedBy() == &moves_) f.transform->follow(nullptr, 0);
  }
}

// ---- registration ---------------------------------------------------------------------------

void PhysicsSystem::addBody(RigidBody& body) {
  Transform& t = body.transform();
  body.desc_.pose = {t.position(), t.rotation()};
  body.system_ = this;
  body.body_ = 0;
  if (body.parkedIn_ == this) body.body_ = simulation_.unparkBody(body.parked_, body.desc_);
  if (body.parkedIn_ != nullptr && body.body_ == 0) body.parkedIn_->bodyDestroyed(body);  // another world's
  body.parkedIn_ = nullptr;
  body.parked_ = 0;
  if (body.body_ == 0) body.body_ = simulation_.createBody(body.desc_);
  body.moved_ = false;
  body.syncedVersion_ = t.version();
  bodies_.emplace_back(body);
  ++bodiesRevision_;
  body.order_ = ++enabled_;
  followBody(body);
  reattachSubtree(body.entity());
}

void PhysicsSystem::removeBody(RigidBody& body) {
  if (body.body_ == 0) return;
  if (bodyParks(body)) {
    parkBody(body);
    return;
  }
  simulation_.destroyBody(body.body_);  // its shapes turn static where they are
  unfollowBody(body);
  if (body.moved_) eraseRef(bodyMoves_, body);
  body.body_ = 0;
  body.system_ = nullptr;
  eraseRef(bodies_, body);
  ++bodiesRevision_;
  // Its colliders move on to the next body up the tree, or stay static.
  for (const Ref<Collider>& ref : colliders_) {
    if (Collider* c = ref.get(); c != nullptr && c->body_ == &body) {
      c->body_ = nullptr;
      reattach(*c);
    }
  }
}

void PhysicsSystem::addCollider(Collider& collider) {
  collider.system_ = this;
  RigidBody* body = findBody(collider);
  const Transform& t = collider.transform();
  const glm::vec3 scale = t.lossyScale();
  physics::ShapeDesc desc = collider.shapeDesc(scale);
  desc.layer = collider.entity().layer();
  const physics::Pose pose = shapePose(collider, body);
  collider.shape_ = 0;
  if (collider.parkedIn_ == this) {
    collider.shape_ = simulation_.unparkShape(collider.parked_, desc, body ? body->body_ : 0, pose);
  } else if (collider.parkedIn_ != nullptr) {
    collider.parkedIn_->colliderDestroyed(collider);  // parked in another world: let it go there
  }
  collider.parkedIn_ = nullptr;
  collider.parked_ = 0;
  if (collider.shape_ == 0) collider.shape_ = simulation_.createShape(desc, body ? body->body_ : 0, pose);
  collider.body_ = body;
  collider.syncedRevision_ = collider.revision();
  collider.syncedVersion_ = t.version();
  collider.syncedBodyVersion_ = body ? body->transform().version() : 0;
  collider.syncedScale_ = scale;
  collider.syncedPose_ = pose;
  collider.syncedLayer_ = desc.layer;
  Entry& entry = newEntry(collider.shape_);
  entry.collider = Ref<Collider>(collider);
  entry.raw = &collider;
  setBodyEntity(collider);
  colliders_.emplace_back(collider);
  collider.order_ = ++enabled_;
  followCollider(collider);
}

PhysicsSystem::Entry& PhysicsSystem::newEntry(physics::ShapeId shape) {
  ++shapesVersion_;
  return shapes_.insert(shape);
}

const PhysicsSystem::Entry* PhysicsSystem::EntryTable::find(physics::ShapeId id) const {
  if (held_ == 0) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = home(id);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id == id) return &slot.entry;
    if (slot.id == kEmpty) return nullptr;
  }
}

PhysicsSystem::Entry& PhysicsSystem::EntryTable::insert(physics::ShapeId id) {
  // At most three quarters used, erased slots counted: a search always meets an empty slot.
  if ((used_ + 1) * 4 > slots_.size() * 3) {
    size_t capacity = std::max<size_t>(slots_.size(), 64);
    while ((held_ + 1) * 2 > capacity) capacity *= 2;
    rebuild(capacity);
  }
  const size_t mask = slots_.size() - 1;
  size_t i = home(id);
  while (slots_[i].id != kEmpty && slots_[i].id != kErased) i = (i + 1) & mask;
  if (slots_[i].id == kEmpty) ++used_;
  ++held_;
  slots_[i].id = id;
  slots_[i].entry = Entry{};
  return slots_[i].entry;
}

void PhysicsSystem::EntryTable::erase(physics::ShapeId id) {
  if (held_ == 0) return;
  const size_t mask = slots_.size() - 1;
  for (size_t i = home(id);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.id == kEmpty) return;
    if (slot.id == id) {
      slot.id = kErased;
      slot.entry = Entry{};  // lets go of the references now
      --held_;
      return;
    }
  }
}

void PhysicsSystem::EntryTable::clear() {
  for (Slot& slot : slots_) slot = Slot{};
  held_ = 0;
  used_ = 0;
}

void PhysicsSystem::EntryTable::rebuild(size_t capacity) {
  spare_.swap(slots_);  // the entries held, now in spare_
  slots_.assign(capacity, Slot{});
  held_ = 0;
  used_ = 0;
  for (Slot& old : spare_) {
    if (old.id == kEmpty || old.id == kErased) continue;
    insert(old.id) = old.entry;
  }
  for (Slot& old : spare_) old = Slot{};
}

void PhysicsSystem::parkBody(RigidBody& body) {
  simulation_.parkBody(body.body_);  // its shapes' pairs end in the next dispatch
  unfollowBody(body);
  if (body.moved_) eraseRef(bodyMoves_, body);
  body.parkedIn_ = this;
  body.parked_ = body.body_;
  body.body_ = 0;
  body.system_ = nullptr;
  eraseRef(bodies_, body);
  ++bodiesRevision_;
  // Its colliders are all in the subtree being switched off: they park next, still attached.
}

void PhysicsSystem::parkCollider(Collider& collider) {
  simulation_.parkShape(collider.shape_);  // its pairs end in the next dispatch
  unfollowCollider(collider);
  if (Entry* entry = shapes_.find(collider.shape_)) entry->removed = true;
  ++shapesVersion_;
  removedShapes_.push_back(collider.shape_);
  collider.parkedIn_ = this;
  collider.parked_ = collider.shape_;
  collider.shape_ = 0;
  collider.body_ = nullptr;
  collider.system_ = nullptr;
  eraseRef(colliders_, collider);
}

void PhysicsSystem::bodyDestroyed(RigidBody& body) {
  unfollowBody(body);
  if (body.parkedIn_ != this) return;
  simulation_.destroyBody(body.parked_);  // shapes still attached stay parked, now static
  body.parkedIn_ = nullptr;
  body.parked_ = 0;
}

void PhysicsSystem::removeCollider(Collider& collider) {
  if (collider.shape_ == 0) return;
  if (colliderParks(collider)) {
    parkCollider(collider);
    return;
  }
  simulation_.destroyShape(collider.shape_);  // its pairs end in the next dispatch
  unfollowCollider(collider);
  if (Entry* entry = shapes_.find(collider.shape_)) entry->removed = true;
  ++shapesVersion_;
  removedShapes_.push_back(collider.shape_);
  collider.shape_ = 0;
  collider.body_ = nullptr;
  collider.system_ = nullptr;
  eraseRef(colliders_, collider);
}

void PhysicsSystem::colliderDestroyed(Collider& collider) {
  unfollowCollider(collider);
  // Ends still waiting for the next dispatch go out now, while the collider can still be named.
  // The lists are the kept buffers, taken out while in use: a delivered end may destroy more.
  std::vector<physics::ShapeId> mine;
  mine.swap(destroyedShapes_);
  std::vector<physics::PairEvent> ends;
  ends.swap(destroyedEnds_);
  for (physics::ShapeId id : removedShapes_) {
    const Entry* entry = shapes_.find(id);
    if (entry != nullptr && entry->raw == &collider) mine.push_back(id);
  }
  for (physics::ShapeId id : mine) {
    simulation_.takePendingEnds(id, ends);
    dispatch(ends);
    shapes_.erase(id);
    ++shapesVersion_;
    std::erase(removedShapes_, id);
  }
  mine.clear();
  destroyedShapes_.swap(mine);
  ends.clear();
  destroyedEnds_.swap(ends);
  if (collider.parkedIn_ == this) {
    simulation_.destroyShape(collider.parked_);  // its ends went out when it was parked
    collider.parkedIn_ = nullptr;
    collider.parked_ = 0;
  }
}

void PhysicsSystem::bodyMoved(RigidBody& body) { bodyMoves_.emplace_back(body); }

void PhysicsSystem::reshaped(Collider& collider) {
  if (collider.shape_ == 0 || collider.reshapeListed_) return;
  collider.reshapeListed_ = true;
  reshaped_.push_back(&collider);
}

PhysicsSystem::Follower& PhysicsSystem::follow(Transform& transform) {
  if (transform.followedBy() == &moves_) return followers_[transform.moveTag()];
  uint32_t slot = 0;
  if (freeFollowers_.empty()) {
    slot = static_cast<uint32_t>(followers_.size());
    followers_.emplace_back();
  } else {
    slot = freeFollowers_.back();
    freeFollowers_.pop_back();
  }
  followers_[slot] = Follower{&transform};
  transform.follow(&moves_, slot);
  return followers_[slot];
}

void PhysicsSystem::unfollow(Transform& transform) {
  if (transform.followedBy() != &moves_) return;
  const uint32_t slot = transform.moveTag();
  Follower& f = followers_[slot];
  if (f.bodies != nullptr || f.colliders != nullptr) return;
  f.transform = nullptr;  // a slot still on moves_ is passed over
  transform.follow(nullptr, 0);
  freeFollowers_.push_back(slot);
}

void PhysicsSystem::followBody(RigidBody& body) {
  if (body.followed_) return;
  Follower& f = follow(body.transform());
  body.nextFollower_ = f.bodies;
  f.bodies = &body;
  body.followed_ = true;
}

// Takes `node` out of the singly linked list of followers that starts at `head`.
template <class T>
void PhysicsSystem::unlink(T*& head, T& node) {
  for (T** link = &head; *link != nullptr; link = &(*link)->nextFollower_) {
    if (*link == &node) {
      *link = node.nextFollower_;
      break;
    }
  }
  node.nextFollower_ = nullptr;
}

void PhysicsSystem::unfollowBody(RigidBody& body) {
  if (!body.followed_) return;
  body.followed_ = false;
  Transform& t = body.transform();
  if (t.followedBy() != &moves_) return;
  unlink(followers_[t.moveTag()].bodies, body);
  unfollow(t);
}

void PhysicsSystem::followCollider(Collider& collider) {
  if (collider.followed_) return;
  Follower& f = follow(collider.transform());
  collider.nextFollower_ = f.colliders;
  f.colliders = &collider;
  collider.followed_ = true;
}

void PhysicsSystem::unfollowCollider(Collider& collider) {
  if (collider.reshapeListed_) {
    std::erase(reshaped_, &collider);
    collider.reshapeListed_ = false;
  }
  if (!collider.followed_) return;
  collider.followed_ = false;
  Transform& t = collider.transform();
  if (t.followedBy() != &moves_) return;
  unlink(followers_[t.moveTag()].colliders, collider);
  unfollow(t);
}

RigidBody* PhysicsSystem::findBody(Collider& collider) const {
  if (dynamic_cast<MeshCollider*>(&collider) != nullptr) return nullptr;  // meshes are static only
  for (Entity* e = &collider.entity(); e != nullptr; e = e->parent()) {
    for (const auto& component : e->components()) {
      auto* body = dynamic_cast<RigidBody*>(component.get());
      if (body != nullptr && body->body_ != 0 && body->system_ == this) return body;
    }
  }
  return nullptr;
}

physics::Pose PhysicsSystem::shapePose(Collider& collider, RigidBody* body) const {
  const Transform& t = collider.transform();
  physics::Pose world{t.transformPoint(collider.center()), t.rotation()};
  if (body == nullptr) return world;
  const Transform& b = body->transform();
  const glm::quat inverse = glm::inverse(b.rotation());
  return {inverse * (world.position - b.position()), glm::normalize(inverse * world.rotation)};
}

void PhysicsSystem::setBodyEntity(Collider& collider) {
  Entry* entry = shapes_.find(collider.shape_);
  if (entry == nullptr) return;
  ++shapesVersion_;
  entry->bodyEntity = collider.body_ ? Ref<Entity>(collider.body_->entity()) : Ref<Entity>();
}

void PhysicsSystem::reattach(Collider& collider) {
  RigidBody* body = findBody(collider);
  const physics::Pose pose = shapePose(collider, body);
  simulation_.setShapeBody(collider.shape_, body ? body->body_ : 0, pose);
  collider.body_ = body;
  collider.syncedPose_ = pose;
  collider.syncedVersion_ = collider.transform().version();
  collider.syncedBodyVersion_ = body ? body->transform().version() : 0;
  setBodyEntity(collider);
}

void PhysicsSystem::reattachSubtree(Entity& root) {
  std::vector<Collider*> found;
  found.swap(subtree_);  // a reattach may come back here: the buffer is ours until we are done
  found.clear();
  root.getAllInChildren<Collider>(found, true);
  for (Collider* c : found) {
    if (c->shape_ != 0 && c->system_ == this && findBody(*c) != c->body_) reattach(*c);
  }
  found.clear();
  if (found.capacity() > subtree_.capacity()) subtree_.swap(found);
}

Collider* PhysicsSystem::colliderOf(physics::ShapeId shape) const {
  const Entry* entry = shapes_.find(shape);
  return entry == nullptr ? nullptr : entry->collider.get();
}

void PhysicsSystem::betweenScenes() {
  // A body or collider still enabled, or parked, has its record in the simulation.
  if (!simulation_.restartIfEmpty()) return;
  // What is left are references to destroyed ones and the entries of shapes already gone; the
  // new simulation hands those ids out again.
  bodies_.clear();
  colliders_.clear();
  ++bodiesRevision_;
  shapes_.clear();
  removedShapes_.clear();
  ++shapesVersion_;
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsSystem::fixedStep(float dt) {
  syncFromEntities();
  simulation_.step(dt);
  writeBack();
  // Shapes removed before this step have their ends in this dispatch; later removals wait.
  ended_.clear();
  ended_.swap(removedShapes_);
  // A copy (into a kept buffer): callbacks may do anything to the simulation meanwhile.
  dispatching_.assign(simulation_.events().begin(), simulation_.events().end());
  dispatch(dispatching_);
  for (physics::ShapeId id : ended_) {
    ++shapesVersion_;
    shapes_.erase(id);
  }
  ended_.clear();
  ++steps_;
}

void PhysicsSystem::syncFromEntities() {
  if (moves_.empty() && reshaped_.empty()) return;
  movedBodies_.clear();
  movedColliders_.clear();
  for (uint32_t slot : moves_) {
    const Follower& f = followers_[slot];
    if (f.transform == nullptr) continue;
    f.transform->clearMoveMark();
    for (RigidBody* b = f.bodies; b != nullptr; b = b->nextFollower_) movedBodies_.push_back(b);
    for (Collider* c = f.colliders; c != nullptr; c = c->nextFollower_) movedColliders_.push_back(c);
  }
  moves_.clear();
  for (Collider* c : reshaped_) {
    c->reshapeListed_ = false;
    movedColliders_.push_back(c);
  }
  reshaped_.clear();
  // A slot let go of and taken again may be listed twice.
  const auto byOrder = [](const auto* a, const auto* b) { return a->order_ < b->order_; };
  std::sort(movedBodies_.begin(), movedBodies_.end(), byOrder);
  movedBodies_.erase(std::unique(movedBodies_.begin(), movedBodies_.end()), movedBodies_.end());
  std::sort(movedColliders_.begin(), movedColliders_.end(), byOrder);
  movedColliders_.erase(std::unique(movedColliders_.begin(), movedColliders_.end()), movedColliders_.end());
  for (RigidBody* body : movedBodies_) syncBody(*body);
  for (Collider* c : movedColliders_) syncCollider(*c, false);
}

void PhysicsSystem::syncBody(RigidBody& body) {
  const Transform& t = body.transform();
  if (t.version() == body.syncedVersion_) return;
  simulation_.setBodyPose(body.body_, {t.position(), t.rotation()});  // moved by code: a teleport
  body.syncedVersion_ = t.version();
}

void PhysicsSystem::syncCollider(Collider& c, bool force) {
  const int layer = c.entity().layer();
  if (layer != c.syncedLayer_) {
    simulation_.setShapeLayer(c.shape_, layer);
    c.syncedLayer_ = layer;
  }
  const Transform& t = c.transform();
  const uint64_t bodyVersion = c.body_ ? c.body_->transform().version() : 0;
  if (!force && t.version() == c.syncedVersion_ && bodyVersion == c.syncedBodyVersion_ &&
      c.revision() == c.syncedRevision_) {
    return;
  }
  const glm::vec3 scale = t.lossyScale();
  if (c.revision() != c.syncedRevision_ || scale != c.syncedScale_) {
    physics::ShapeDesc desc = c.shapeDesc(scale);
    desc.layer = layer;
    simulation_.setShapeGeometry(c.shape_, desc);
    c.syncedRevision_ = c.revision();
    c.syncedScale_ = scale;
  }
  const physics::Pose pose = shapePose(c, c.body_);
  if (!samePose(pose, c.syncedPose_)) {
    simulation_.setShapePose(c.shape_, pose);
    c.syncedPose_ = pose;
  }
  c.syncedVersion_ = t.version();
  c.syncedBodyVersion_ = bodyVersion;
}

void PhysicsSystem::writeBack() {
  // Parents first: writing a parent moves its children's entities, and a child body's own pose
  // must land after that, not be dragged along by it.
  auto& order = writeOrder_;
  const uint64_t parenting = Entity::parentingRevision();
  if (writeOrderBodies_ != bodiesRevision_ || writeOrderParenting_ != parenting) {
    auto& found = writeFound_;
    found.clear();
    int deepest = 0;
    bool sorted = true;
    for (const Ref<RigidBody>& ref : bodies_) {
      RigidBody* body = ref.get();
      if (body == nullptr) continue;
      int depth = 0;
      for (const Entity* e = body->entity().parent(); e != nullptr; e = e->parent()) ++depth;
      if (!found.empty() && depth < found.back().first) sorted = false;
      deepest = std::max(deepest, depth);
      found.emplace_back(depth, ref);
    }
    // Stable by depth, one pass per level (trees are a few levels deep), in kept buffers: a
    // stable sort would take a buffer from the heap, and pooled copies going back and forth
    // remake the order often.
    if (sorted) {
      order.swap(found);
    } else {
      order.clear();
      for (int depth = 0; depth <= deepest; ++depth) {
        for (const auto& entry : found) {
          if (entry.first == depth) order.push_back(entry);
        }
      }
    }
    writeDynamic_.clear();
    for (size_t i = 0; i < order.size(); ++i) {
      RigidBody* body = order[i].second.get();
      body->writeIndex_ = static_cast<uint32_t>(i);
      if (!body->isKinematic()) writeDynamic_.push_back(static_cast<uint32_t>(i));
    }
    writeOrderBodies_ = bodiesRevision_;
    writeOrderParenting_ = parenting;
  }
  // The simulation owns where dynamic bodies and moved kinematic ones are; a kinematic body
  // that was not moved stays where its entity is (it may ride on a moving parent).
  const std::vector<uint32_t>* places = &writeDynamic_;
  if (!bodyMoves_.empty()) {
    writing_.assign(writeDynamic_.begin(), writeDynamic_.end());
    for (const Ref<RigidBody>& ref : bodyMoves_) {
      if (RigidBody* body = ref.get()) {
        body->moved_ = false;
        writing_.push_back(body->writeIndex_);
      }
    }
    bodyMoves_.clear();
    std::sort(writing_.begin(), writing_.end());
    writing_.erase(std::unique(writing_.begin(), writing_.end()), writing_.end());
    places = &writing_;
  }
  for (uint32_t place : *places) {
    RigidBody* body = order[place].second.get();  // one destroyed since the order was made is passed over
    if (body == nullptr) continue;
    Transform& t = body->transform();
    const physics::Pose pose = simulation_.bodyPose(body->body_);
    if (!samePose(pose, {t.position(), t.rotation()})) t.setPositionAndRotation(pose.position, pose.rotation);
    body->syncedVersion_ = t.version();
  }
}

void PhysicsSystem::dispatch(const std::vector<physics::PairEvent>& events) {
  // Copies, not references into the table: a callback may enable a collider, which can rehash it.
  // Runs of events share their first shape (a trigger and everything inside it), so its entry is
  // kept from the previous event while nothing has changed the table since.
  Entry first;
  bool haveFirst = false;
  bool firstFound = false;
  physics::ShapeId firstShape = 0;
  uint64_t firstVersion = 0;
  for (const physics::PairEvent& event : events) {
    if (!haveFirst || event.a != firstShape || shapesVersion_ != firstVersion) {
      const Entry* a = shapes_.find(event.a);
      firstFound = a != nullptr;
      first = firstFound ? *a : Entry{};
      haveFirst = true;
      firstShape = event.a;
      firstVersion = shapesVersion_;
    }
    if (!firstFound || !first.collider) continue;
    const Entry* b = shapes_.find(event.b);
    if (b == nullptr || !b->collider) continue;
    const Entry second = *b;
    deliver(event, first, second, true);
    if (first.collider && second.collider) deliver(event, second, first, false);
  }
}

void PhysicsSystem::deliver(const physics::PairEvent& event, const Entry& self, const Entry& other, bool selfIsA) {
  Collider* own = self.collider.get();
  Collider* partner = other.collider.get();
  if (own == nullptr || partner == nullptr) return;
  Contact contact;
  if (!event.trigger) {
    contact.collider = own;
    contact.other = partner;
    contact.otherBody = other.bodyEntity ? other.bodyEntity.get() : &partner->entity();
    contact.point = event.point;
    contact.normal = selfIsA ? event.normalOnA : -event.normalOnA;
  }
  Entity* targets[2] = {&own->entity(), self.bodyEntity.get()};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  const Component::Callback kind = callbackOf(event);
  for (Entity* target : targets) {
    if (target == nullptr) continue;
    // Robots carry many components and few implement pair events: the others are passed by.
    target->forEachWanting(Component::bit(kind), [&](Component& component) {
      if (!component.receivesCallbacks()) return true;
      switch (kind) {
        case Component::Callback::triggerBegin: component.onTriggerBegin(*partner); break;
        case Component::Callback::triggerStay: component.onTriggerStay(*partner); break;
        case Component::Callback::triggerEnd: component.onTriggerEnd(*partner); break;
        case Component::Callback::contactBegin: component.onContactBegin(contact); break;
        case Component::Callback::contactStay: component.onContactStay(contact); break;
        default: component.onContactEnd(contact); break;
      }
      return true;
    });
  }
}

// ---- queries --------------------------------------------------------------------------------

std::vector<Collider*> PhysicsSystem::overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                    bool includeTriggers) {
  std::vector<Collider*> result;
  overlapSphere(center, radius, layerMask, includeTriggers, result);
  return result;
}

void PhysicsSystem::overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, bool includeTriggers,
                                  std::vector<Collider*>& out) {
  syncFromEntities();  // a query sees what game code did since the last step
  out.clear();
  simulation_.overlapSphere(center, radius, layerMask, includeTriggers, overlapIds_);
  for (physics::ShapeId id : overlapIds_) {
    if (Collider* c = colliderOf(id)) out.push_back(c);
  }
}

std::optional<RaycastHit> PhysicsSystem::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, uint32_t layerMask, bool includeTriggers) {
  syncFromEntities();
  const auto hit = simulation_.raycast(origin, direction, maxDistance, layerMask, includeTriggers);
  if (!hit) return std::nullopt;
  Collider* c = colliderOf(hit->shape);
  if (c == nullptr) return std::nullopt;
  RaycastHit out;
  out.collider = c;
  out.body = c->attachedBody() ? &c->attachedBody()->entity() : &c->entity();
  out.point = hit->point;
  out.normal = hit->normal;
  out.distance = hit->distance;
  return out;
}

void PhysicsSystem::sweepBox(const glm::vec3& halfExtents, const glm::quat& rotation, const glm::vec3& from,
                             const glm::vec3& to, uint32_t layerMask, std::vector<RaycastHit>& out) {
  if (sweepSyncedStep_ != steps_) {
    syncFromEntities();
    sweepSyncedStep_ = steps_;
  }
  out.clear();
  simulation_.sweepBox(halfExtents, rotation, from, to, layerMask, sweepHits_);
  for (const physics::RayHit& hit : sweepHits_) {
    Collider* c = colliderOf(hit.shape);
    if (c == nullptr) continue;
    out.push_back({c, c->attachedBody() ? &c->attachedBody()->entity() : &c->entity(), hit.point, hit.normal,
                   hit.distance});
  }
}

}  // namespace engine
