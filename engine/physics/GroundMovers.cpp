#include "engine/physics/GroundMovers.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics {

namespace {

// A solid whose top is at most this far above a mover's feet is ground it stands on, not a wall
// (world units).
constexpr float kStepHeight = 0.25f;
// An airborne mover lands on ground at most this far below its feet (world units): at the speed
// of the drop-in that is within one step of touching it.
constexpr float kLandingReach = 0.15f;
// A landed mover keeps standing while its ground is at most this far below its feet.
constexpr float kGroundReach = 0.3f;
// An airborne mover still rising faster than this (units per second) does not land yet.
constexpr float kRisingSpeed = 0.5f;
// Pushes out of the solids around a mover: a corner between two walls needs a second look.
constexpr int kPushPasses = 3;
// Slack of the solids' search box around a mover's footprint (world units).
constexpr float kSearchRoom = 0.1f;
// Friction between a mover and a solid it is pushed out of: the library's default for two bodies
// (0.5 each, multiplied). A push of d out of a wall takes up to 0.25 d off the slide along it, so a
// mover that walks nearly straight at a wall stays there as a body driven against it would.
constexpr float kFriction = 0.25f;

glm::vec2 flat(const btVector3& v) { return {v.x(), v.z()}; }

// How far a circle at `c` of radius `r` (at height y) has to move to leave the solid, zero when
// it is clear. Boxes and spheres exactly; other shapes as their bounds.
glm::vec2 pushFrom(const btCollisionShape& shape, const btTransform& t, const btVector3& low, const btVector3& high,
                   glm::vec2 c, float r, float y) {
  btVector3 half;
  btTransform frame = t;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(); break;
    case SPHERE_SHAPE_PROXYTYPE: {
      const float radius = static_cast<const btSphereShape&>(shape).getRadius();
      const float dy = y - t.getOrigin().y();
      if (std::abs(dy) >= radius) return glm::vec2(0.0f);
      const float reach = r + std::sqrt(radius * radius - dy * dy);
      glm::vec2 d = c - flat(t.getOrigin());
      const float distance = glm::length(d);
      if (distance >= reach) return glm::vec2(0.0f);
      if (distance < 1e-6f) d = {1.0f, 0.0f};
      return glm::normalize(d) * (reach - distance);
    }
    default:
      half = (high - low) * 0.5f;
      frame = btTransform(btQuaternion::getIdentity(), (high + low) * 0.5f);
      break;
  }
  const btVector3 p(c.x, y, c.y);
  const btVector3 local = frame.invXform(p);
  const btVector3 clamped(std::clamp(local.x(), -half.x(), half.x()), std::clamp(local.y(), -half.y(), half.y()),
                          std::clamp(local.z(), -half.z(), half.z()));
  if (clamped != local) {
    const glm::vec2 d = c - flat(frame(clamped));
    const float distance = glm::length(d);
    if (distance >= r) return glm::vec2(0.0f);
    if (distance > 1e-5f) return d / distance * (r - distance);
  }
  // The centre is inside (or on) the box: out through the nearest side that faces sideways.
  glm::vec2 best(0.0f);
  float bestDistance = 1e30f;
  for (int axis = 0; axis < 3; ++axis) {
    const btVector3 direction = frame.getBasis().getColumn(axis);
    const float sideways = glm::length(flat(direction));
    if (sideways < 0.5f) continue;  // the top or bottom face
    const float depth = half[axis] - std::abs(local[axis]);
    const float distance = depth / sideways + r;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = glm::normalize(flat(direction)) * (local[axis] < 0 ? -1.0f : 1.0f) * distance;
    }
  }
  return bestDistance < 1e30f ? best : glm::vec2(0.0f);
}

}  // namespace

void GroundMovers::add(BodyRec& body) {
  if (std::find(movers_.begin(), movers_.end(), &body) != movers_.end()) return;
  movers_.push_back(&body);
  sorted_ = false;
}

void GroundMovers::remove(BodyRec& body) { std::erase(movers_, &body); }

namespace {
// Whether the movers keep out of the shape as it is now: a static solid shape, or a solid one of a
// kinematic body that is no mover (other movers are kept apart on their own; dynamic bodies are
// the library's to push).
bool isSolid(const ShapeRec& s, const PhysicsWorld::Impl& world) {
  if (s.desc.isTrigger || s.desc.type == ShapeType::mesh || !s.shape || PhysicsWorld::Impl::shapeParked(s)) return false;
  if (s.bodyRec == nullptr) return s.inWorld && s.object;
  const BodyRec& b = *s.bodyRec;
  return b.desc.isKinematic && b.inWorld && world.compoundHolds(b, s);
}
}  // namespace

void GroundMovers::step(float dt, PhysicsWorld::Impl& world) {
  if (!sorted_) {
    std::sort(movers_.begin(), movers_.end(), [](const BodyRec* a, const BodyRec* b) { return a->id < b->id; });
    sorted_ = true;
  }
  for (ShapeId id : changed_) {
    if (solidsStale_) break;
    const ShapeRec* s = world.shape(id);
    if (std::binary_search(listed_.begin(), listed_.end(), id) || (s != nullptr && isSolid(*s, world))) {
      solidsStale_ = true;
    }
  }
  changed_.clear();
  if (solidsStale_) listSolids(world);
  land(world);
  if (dt > 0.0f) walk(dt, world);
}

void GroundMovers::listSolids(PhysicsWorld::Impl& world) {
  solidsStale_ = false;
  solids_.clear();
  listed_.clear();
  for (const auto& [id, record] : world.shapes) {  // in id order: listed_ ascends
    const ShapeRec& s = *record;
    if (!isSolid(s, world)) continue;
    Solid solid;
    solid.shape = s.shape.get();
    solid.layer = s.desc.layer;
    solid.transform = s.bodyRec == nullptr ? s.object->getWorldTransform()
                                           : s.bodyRec->rb->getWorldTransform() * toBt(s.pose);
    listed_.push_back(id);
    solid.shape->getAabb(solid.transform, solid.low, solid.high);
    solids_.push_back(solid);
  }
  // Cells of the grid over the solids that fit in it; a solid wider than a quarter of the grid
  // (the ground) is looked at by every search.
  glm::vec2 low(1e30f);
  glm::vec2 high(-1e30f);
  for (const Solid& solid : solids_) {
    low = glm::min(low, flat(solid.low));
    high = glm::max(high, flat(solid.high));
  }
  everywhere_.clear();
  cellsX_ = 0;
  cellsZ_ = 0;
  if (solids_.empty()) return;
  constexpr int kMaxCells = 64;
  cellSize_ = std::max({8.0f, (high.x - low.x) / kMaxCells, (high.y - low.y) / kMaxCells});
  gridLow_ = low;
  cellsX_ = std::max(1, int(std::ceil((high.x - low.x) / cellSize_)));
  cellsZ_ = std::max(1, int(std::ceil((high.y - low.y) / cellSize_)));
  const float wide = 0.25f * float(std::max(cellsX_, cellsZ_)) * cellSize_;
  cellStart_.assign(size_t(cellsX_ * cellsZ_) + 1, 0);
  auto cellRange = [this](const Solid& solid, int& x0, int& z0, int& x1, int& z1) {
    x0 = std::clamp(int((solid.low.x() - gridLow_.x) / cellSize_), 0, cellsX_ - 1);
    z0 = std::clamp(int((solid.low.z() - gridLow_.y) / cellSize_), 0, cellsZ_ - 1);
    x1 = std::clamp(int((solid.high.x() - gridLow_.x) / cellSize_), 0, cellsX_ - 1);
    z1 = std::clamp(int((solid.high.z() - gridLow_.y) / cellSize_), 0, cellsZ_ - 1);
  };
  auto isWide = [wide](const Solid& solid) {
    return solid.high.x() - solid.low.x() > wide || solid.high.z() - solid.low.z() > wide;
  };
  for (uint32_t i = 0; i < solids_.size(); ++i) {
    if (isWide(solids_[i])) continue;
    int x0, z0, x1, z1;
    cellRange(solids_[i], x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) ++cellStart_[size_t(z * cellsX_ + x) + 1];
    }
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellItems_.resize(cellStart_.back());
  cellFill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t i = 0; i < solids_.size(); ++i) {
    if (isWide(solids_[i])) {
      everywhere_.push_back(i);
      continue;
    }
    int x0, z0, x1, z1;
    cellRange(solids_[i], x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) cellItems_[cellFill_[size_t(z * cellsX_ + x)]++] = i;
    }
  }
}

void GroundMovers::gather(const glm::vec3& low, const glm::vec3& high, const BodyRec& self) {
  near_.clear();
  const uint32_t meets = self.solidRows;
  const uint32_t search = ++search_;
  auto consider = [&](uint32_t index) {
    Solid& solid = solids_[index];
    if (solid.seen == search) return;
    solid.seen = search;
    if ((meets & (1u << solid.layer)) == 0) return;
    if (solid.high.x() < low.x || solid.low.x() > high.x || solid.high.y() < low.y || solid.low.y() > high.y ||
        solid.high.z() < low.z || solid.low.z() > high.z) {
      return;
    }
    near_.push_back(&solid);
  };
  for (uint32_t index : everywhere_) consider(index);
  if (cellsX_ == 0) return;
  const int x0 = std::clamp(int((low.x - gridLow_.x) / cellSize_), 0, cellsX_ - 1);
  const int z0 = std::clamp(int((low.z - gridLow_.y) / cellSize_), 0, cellsZ_ - 1);
  const int x1 = std::clamp(int((high.x - gridLow_.x) / cellSize_), 0, cellsX_ - 1);
  const int z1 = std::clamp(int((high.z - gridLow_.y) / cellSize_), 0, cellsZ_ - 1);
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      const size_t cell = size_t(z * cellsX_ + x);
      for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) consider(cellItems_[i]);
    }
  }
}

void GroundMovers::land(PhysicsWorld::Impl& world) {
  for (BodyRec* b : movers_) {
    if (b->landed || b->parked || !b->inWorld || b->desc.isKinematic) continue;
    btRigidBody& rb = *b->rb;
    const btVector3 velocity = rb.getLinearVelocity();
    if (velocity.y() > kRisingSpeed) continue;
    btVector3 low;
    btVector3 high;
    rb.getCollisionShape()->getAabb(rb.getWorldTransform(), low, high);
    const glm::vec2 centre = flat((low + high) * 0.5f);
    const float feet = low.y();
    gather({centre.x, feet - kLandingReach, centre.y}, {centre.x, feet + kStepHeight, centre.y}, *b);
    bool found = false;
    float ground = -1e30f;
    for (const Solid* solid : near_) {
      const btVector3& sHigh = solid->high;
      if (sHigh.y() < feet - kLandingReach || sHigh.y() > feet + kStepHeight) continue;
      found = true;
      ground = std::max(ground, float(sHigh.y()));
    }
    if (!found) continue;
    btTransform t = rb.getWorldTransform();
    b->groundY = float(t.getOrigin().y()) + (ground - feet);
    t.getOrigin().setY(b->groundY);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    world.setLanded(*b, true, toGlm(velocity));
  }
}

void GroundMovers::walk(float dt, PhysicsWorld::Impl& world) {
  walkers_.clear();
  for (BodyRec* b : movers_) {
    if (!b->landed || b->parked || !b->inWorld) continue;
    const btRigidBody& rb = *b->rb;
    btVector3 low;
    btVector3 high;
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    const btTransform& t = rb.getWorldTransform();
    Walker w;
    w.body = b;
    w.offset = flat(t.getBasis() * ((low + high) * 0.5f));
    w.radius = std::max(high.x() - low.x(), high.z() - low.z()) * 0.5f;
    w.from = flat(t.getOrigin()) + w.offset;
    w.at = w.from + b->walk * dt;
    w.bottom = b->groundY + low.y();
    w.top = b->groundY + high.y();
    walkers_.push_back(w);
  }
  separate();
  for (Walker& w : walkers_) {
    BodyRec& b = *w.body;
    // One that stands still where it was last found clear, and that nobody pushed, stays clear:
    // resting robots (the idle ones on capture points) cost a glance.
    const bool still = b.walk == glm::vec2(0.0f) && w.at == w.from;
    if (still && b.moverSettled) continue;
    const float reach = w.radius + kSearchRoom;
    gather({w.at.x - reach, w.bottom - kGroundReach, w.at.y - reach}, {w.at.x + reach, w.top, w.at.y + reach}, b);
    const bool standing = pushOut(w);
    btRigidBody& rb = *b.rb;
    btTransform t = rb.getWorldTransform();
    const glm::vec2 origin = w.at - w.offset;
    t.setOrigin(btVector3(origin.x, b.groundY, origin.y));
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    b.moverSettled = still && w.at == w.from;  // nothing had to push it out
    if (!standing) {
      world.setLanded(b, false, {b.walk.x, 0.0f, b.walk.y});
      continue;
    }
    // The velocity with which the library's solver sees it push dynamic bodies: the step's move
    // (its turns come as teleports). The step's kinematic pass leaves landed movers alone.
    const glm::vec2 moved = (w.at - w.from) / dt;
    rb.setLinearVelocity(btVector3(moved.x, 0, moved.y));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
}

void GroundMovers::separate() {
  // Sweep along x: only movers whose footprints overlap on x are compared.
  byX_.clear();
  for (uint32_t i = 0; i < walkers_.size(); ++i) byX_.push_back(i);
  std::sort(byX_.begin(), byX_.end(), [this](uint32_t a, uint32_t b) {
    const float ka = walkers_[a].at.x - walkers_[a].radius;
    const float kb = walkers_[b].at.x - walkers_[b].radius;
    return ka != kb ? ka < kb : walkers_[a].body->id < walkers_[b].body->id;
  });
  for (size_t i = 0; i < byX_.size(); ++i) {
    Walker& a = walkers_[byX_[i]];
    for (size_t j = i + 1; j < byX_.size(); ++j) {
      Walker& b = walkers_[byX_[j]];
      if (b.at.x - b.radius >= a.at.x + a.radius) break;
      if (a.top <= b.bottom || b.top <= a.bottom) continue;
      glm::vec2 d = b.at - a.at;
      const float reach = a.radius + b.radius;
      const float distance = glm::length(d);
      if (distance >= reach) continue;
      d = distance > 1e-6f ? d / distance : glm::vec2(a.body->id < b.body->id ? 1.0f : -1.0f, 0.0f);
      const float ma = std::max(a.body->desc.mass, kMinMass);
      const float mb = std::max(b.body->desc.mass, kMinMass);
      const float overlap = reach - distance;
      a.at -= d * (overlap * mb / (ma + mb));
      b.at += d * (overlap * ma / (ma + mb));
    }
  }
}

bool GroundMovers::pushOut(Walker& w) const {
  bool standing = false;
  const float wallFrom = w.bottom + kStepHeight;
  const float y = 0.5f * (wallFrom + w.top);
  for (int pass = 0; pass < kPushPasses; ++pass) {
    bool pushed = false;
    for (const Solid* solid : near_) {
      const btTransform& t = solid->transform;
      const btVector3& low = solid->low;
      const btVector3& high = solid->high;
      if (high.y() <= wallFrom) {
        // Ground: it holds the mover up while it reaches under the footprint's centre.
        if (pass == 0 && high.y() >= w.bottom - kGroundReach && w.at.x >= low.x() && w.at.x <= high.x() &&
            w.at.y >= low.z() && w.at.y <= high.z()) {
          standing = true;
        }
        continue;
      }
      if (low.y() >= w.top) continue;
      const glm::vec2 push = pushFrom(*solid->shape, t, low, high, w.at, w.radius,
                                      std::clamp(y, float(low.y()), float(high.y())));
      if (push != glm::vec2(0.0f)) {
        w.at += push;
        pushed = true;
        // Friction: the step's slide along the solid loses up to kFriction of the push.
        const float depth = glm::length(push);
        const glm::vec2 normal = push / depth;
        const glm::vec2 moved = w.at - w.from;
        const glm::vec2 slide = moved - normal * glm::dot(moved, normal);
        const float along = glm::length(slide);
        if (along > 0.0f) w.at -= slide * (std::min(along, kFriction * depth) / along);
      }
    }
    if (!pushed) break;
  }
  return standing;
}

// ---- the world's side --------------------------------------------------------------------

void PhysicsWorld::Impl::setLanded(BodyRec& b, bool landed, const glm::vec3& velocity) {
  if (b.landed == landed) return;
  b.landed = landed;
  b.moverSettled = false;
  b.walk = {velocity.x, velocity.z};
  configureBody(b);
  b.rb->setLinearVelocity(landed ? btVector3(0, 0, 0) : toBt(velocity));
  b.rb->setAngularVelocity(btVector3(0, 0, 0));
  // The pair filter sees a landed mover as kinematic: its pairs are made again.
  if (!b.parked && b.inWorld) repair(*b.rb);
  syncTriggers(b);
  aabbsStale = true;
}

}  // namespace engine::physics
