/*
 * Bakes a navigation mesh from triangles or from a World's static colliders, and runs a Detour
 * crowd on it that moves the registered agents. An agent is in the crowd while its crowdIndex_ is
 * 0 or more. join and leave change that index, and the queries read it before touching crowd_.
 * Each frame puts waiting agents into the crowd, passes their settings and move requests on, steps
 * the crowd, then writes the simulated positions and headings back to the transforms. The crowd
 * holds a pointer into mesh_, so a bake has to drop the crowd before it replaces the mesh.
 */
#include "engine/nav/NavigationSystem.h"

#include <algorithm>
#include <cmath>

#include <DetourCrowd.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshImpl.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

constexpr float kMaxAgentRadius = 2.0f;  // world units; the crowd's proximity grid is sized for it
constexpr float kWarpSnap = 10.0f;       // world units a warp may be off the mesh (a drop-in starts 7 above)
constexpr float kTargetSnap = 4.0f;      // world units a destination may be off the mesh
constexpr int kMaxCorners = 32;          // corners looked ahead for the remaining distance

glm::vec3 toGlm(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

// Owns the Detour crowd. crowd may be null after a failed allocation, which bake checks before it
// uses it.
struct NavigationSystem::Crowd {
  dtCrowd* crowd = dtAllocCrowd();
  ~Crowd() { dtFreeCrowd(crowd); }
};

NavigationSystem::NavigationSystem(World& world) : System(world) {}

NavigationSystem::~NavigationSystem() {
  // Agents can outlive the system, so their back pointers are cleared. Their crowd slots need no
  // removal, because the whole crowd is freed with the system.
  for (const Ref<NavAgent>& ref : agents_) {
    if (NavAgent* agent = ref.get()) {
      agent->crowdIndex_ = -1;
      agent->system_ = nullptr;
    }
  }
}

// ---- baking ---------------------------------------------------------------------------------

Result<void> NavigationSystem::bake(const nav::NavGeometry& geometry, const nav::NavBakeSettings& settings) {
  // Leaving comes first because removal needs the old crowd. It also sets every index to -1, so no
  // agent keeps a slot number that would mean something else in the new crowd.
  for (const Ref<NavAgent>& ref : agents_) {
    if (NavAgent* agent = ref.get()) leave(*agent);
  }
  crowd_.reset();
  // After a failed bake crowd_ stays null: frame returns at once and join refuses, while the
  // agents stay registered for a later bake.
  if (Result<void> baked = mesh_.bake(geometry, settings); !baked) return baked;
  crowd_ = std::make_unique<Crowd>();
  if (crowd_->crowd == nullptr || !crowd_->crowd->init(kMaxAgents, kMaxAgentRadius, mesh_.impl().mesh)) {
    crowd_.reset();
    return fail("could not set up the crowd");
  }
  // Agents join at their entities' positions in the next frame.
  return {};
}

nav::NavGeometry NavigationSystem::staticSceneGeometry() const {
  nav::NavGeometry geometry;
  for (const auto& owned : world().entities()) {
    Entity& e = *owned;
    if (!e.activeInHierarchy() || e.destroyPending()) continue;
    for (Collider* c : e.getAll<Collider>()) {
      // Triggers do not block, and a collider with a body may move, so neither belongs in a fixed
      // mesh.
      if (!c->isActiveAndEnabled() || c->isTrigger() || c->attachedBody() != nullptr) continue;
      const Transform& t = e.transform();
      const glm::vec3 scale = t.lossyScale();
      const glm::vec3 center = t.transformPoint(c->center());
      if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
        geometry.addMesh(mesh->vertices(), mesh->indices(), center, t.rotation(), scale);
      } else if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        // abs keeps the extents positive under mirrored scales: size (2, 1, 4) with scale (1, -3,
        // 1) gives half extents (1, 1.5, 2).
        geometry.addBox(center, 0.5f * glm::abs(box->size() * scale), t.rotation());
      } else {
        // Round shapes block as their bounding boxes: agents keep a radius away anyway.
        const physics::ShapeDesc d = c->shapeDesc(scale);
        glm::vec3 half(d.radius);
        // Only the capsule's long axis differs from the radius: radius 0.5, height 2 and axis 1
        // give (0.5, 1, 0.5).
        if (d.type == physics::ShapeType::capsule) half[d.axis] = 0.5f * d.height;
        geometry.addBox(center, half, t.rotation());
      }
    }
  }
  return geometry;
}

Result<void> NavigationSystem::bakeStaticScene(const nav::NavBakeSettings& settings) {
  return bake(staticSceneGeometry(), settings);
}

// ---- agents ---------------------------------------------------------------------------------

void NavigationSystem::addAgent(NavAgent& agent) {
  // The agent is registered even if join fails, for example before the first bake; frame tries
  // again every time.
  agent.system_ = this;
  agent.crowdIndex_ = -1;
  agents_.emplace_back(agent);
  join(agent, agent.transform().position());
}

void NavigationSystem::removeAgent(NavAgent& agent) {
  leave(agent);
  agent.system_ = nullptr;
  // Entries whose agent no longer exists are swept out in the same pass.
  std::erase_if(agents_, [&](const Ref<NavAgent>& ref) { return ref.get() == &agent || !ref; });
}

void NavigationSystem::applyParameters(NavAgent& agent) {
  if (agent.crowdIndex_ < 0) return;
  // Starts from the current parameters so that the ranges, flags and userData set in join survive.
  // The collision and path ranges therefore keep following the radius the agent had when it
  // joined.
  dtCrowdAgentParams params = crowd_->crowd->getAgent(agent.crowdIndex_)->params;
  params.radius = std::clamp(agent.radius, 0.05f, kMaxAgentRadius);
  params.height = std::max(agent.height, 0.1f);
  params.maxAcceleration = std::max(agent.acceleration, 0.0f);
  params.maxSpeed = std::max(agent.speed, 0.0f);
  crowd_->crowd->updateAgentParameters(agent.crowdIndex_, &params);
}

// Puts the agent into the crowd at the mesh point nearest to position and moves its transform
// there. Returns true if it is in the crowd afterwards, including when it already was. Returns
// false without a crowd, with no mesh close enough, or with all kMaxAgents slots taken; the agent
// is then left as it was.
bool NavigationSystem::join(NavAgent& agent, const glm::vec3& position) {
  if (!crowd_ || agent.crowdIndex_ >= 0) return agent.crowdIndex_ >= 0;
  dtCrowdAgentParams params{};
  params.radius = std::clamp(agent.radius, 0.05f, kMaxAgentRadius);
  params.height = std::max(agent.height, 0.1f);
  params.maxAcceleration = std::max(agent.acceleration, 0.0f);
  params.maxSpeed = std::max(agent.speed, 0.0f);
  // Both ranges grow with the agent: a radius of 0.5 looks 6 units around for neighbours and
  // walls, and 15 units ahead to shorten its path.
  params.collisionQueryRange = params.radius * 12.0f;
  params.pathOptimizationRange = params.radius * 30.0f;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  params.obstacleAvoidanceType = 3;
  params.separationWeight = 2.0f;
  params.queryFilterType = 0;
  params.userData = &agent;
  // Only a point close to the mesh counts as on it (the crowd's own placement box).
  const float* half = crowd_->crowd->getQueryHalfExtents();
  const float center[3] = {position.x, position.y, position.z};
  dtPolyRef ref = 0;
  float nearest[3];
  mesh_.impl().query->findNearestPoly(center, half, &mesh_.impl().filter, &ref, nearest);
  if (ref == 0) return false;
  const int index = crowd_->crowd->addAgent(nearest, &params);
  if (index < 0) return false;
  agent.crowdIndex_ = index;
  agent.transform().setPosition(toGlm(nearest));
  // A fresh slot has no target, so a destination kept from before, for instance across a new bake,
  // has to be requested again.
  if (agent.destination_ && !agent.stopped_) agent.moveRequested_ = true;
  return true;
}

void NavigationSystem::leave(NavAgent& agent) {
  if (agent.crowdIndex_ >= 0 && crowd_) crowd_->crowd->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
}

// Moves the agent to the mesh point nearest to position and forgets its destination. If no mesh
// lies within kWarpSnap, it returns before changing anything, so the agent keeps its place and its
// path.
bool NavigationSystem::warp(NavAgent& agent, const glm::vec3& position) {
  const auto onMesh = mesh_.nearestPoint(position, kWarpSnap);
  if (!onMesh) return false;
  leave(agent);
  agent.destination_.reset();
  agent.moveRequested_ = false;
  // The point is already on the mesh, so join's much tighter search box finds it even when
  // position itself was several units above.
  return join(agent, *onMesh);
}

// Hands the agent's destination to the crowd, snapped to the nearest polygon in a box reaching
// kTargetSnap along each axis. True means the crowd accepted the request; the path itself is
// worked out during later updates.
bool NavigationSystem::requestMove(NavAgent& agent) {
  if (agent.crowdIndex_ < 0 || !agent.destination_) return false;
  const glm::vec3 target = *agent.destination_;
  const float center[3] = {target.x, target.y, target.z};
  const float half[3] = {kTargetSnap, kTargetSnap, kTargetSnap};
  dtPolyRef ref = 0;
  float nearest[3];
  mesh_.impl().query->findNearestPoly(center, half, &mesh_.impl().filter, &ref, nearest);
  // Cleared even when no polygon is found, otherwise frame would repeat the same failing search
  // every time.
  agent.moveRequested_ = false;
  if (ref == 0) return false;
  return crowd_->crowd->requestMoveTarget(agent.crowdIndex_, ref, nearest);
}

void NavigationSystem::resetMove(NavAgent& agent) {
  if (agent.crowdIndex_ >= 0) crowd_->crowd->resetMoveTarget(agent.crowdIndex_);
}

bool NavigationSystem::isOnMesh(const NavAgent& agent) const {
  if (agent.crowdIndex_ < 0) return false;
  const dtCrowdAgent* a = crowd_->crowd->getAgent(agent.crowdIndex_);
  return a->active && a->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavigationSystem::hasPath(const NavAgent& agent) const {
  if (agent.crowdIndex_ < 0) return false;
  const dtCrowdAgent* a = crowd_->crowd->getAgent(agent.crowdIndex_);
  return a->targetState == DT_CROWDAGENT_TARGET_VALID && a->corridor.getPathCount() > 0;
}

bool NavigationSystem::pathPending(const NavAgent& agent) const {
  // Tested before the index, so a request still waiting for the agent to join or for the next
  // frame counts as pending too.
  if (agent.moveRequested_ && agent.destination_ && !agent.stopped_) return true;
  if (agent.crowdIndex_ < 0) return false;
  const unsigned char state = crowd_->crowd->getAgent(agent.crowdIndex_)->targetState;
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Sums the path from corner to corner, starting at the agent. From (0, 0, 0) over corners (3, 0,
// 4) and (3, 0, 10), that is 5 + 6 = 11. Without a valid path the result is 0, so a caller must
// ask hasPath to tell that from having arrived.
float NavigationSystem::remainingDistance(const NavAgent& agent) const {
  if (!hasPath(agent)) return 0.0f;
  dtCrowdAgent* a = crowd_->crowd->getEditableAgent(agent.crowdIndex_);
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef polys[kMaxCorners];
  const int count = a->corridor.findCorners(corners, flags, polys, kMaxCorners, mesh_.impl().query,
                                            crowd_->crowd->getFilter(a->params.queryFilterType));
  glm::vec3 from = toGlm(a->npos);
  float total = 0.0f;
  for (int i = 0; i < count; ++i) {
    const glm::vec3 corner = toGlm(&corners[ptrdiff_t(i) * 3]);
    total += glm::length(corner - from);
    from = corner;
  }
  // Beyond the corners looked at, the rest is counted as a straight line to the target.
  if (count == 0 || !(flags[count - 1] & DT_STRAIGHTPATH_END)) total += glm::length(toGlm(a->targetPos) - from);
  return total;
}

glm::vec3 NavigationSystem::velocity(const NavAgent& agent) const {
  if (agent.crowdIndex_ < 0) return glm::vec3(0.0f);
  return toGlm(crowd_->crowd->getAgent(agent.crowdIndex_)->vel);
}

glm::vec3 NavigationSystem::steeringTarget(const NavAgent& agent) const {
  if (agent.crowdIndex_ < 0) return agent.transform().position();
  const dtCrowdAgent* a = crowd_->crowd->getAgent(agent.crowdIndex_);
  // With no corner ahead the agent's own position is returned, which gives no direction to steer
  // in.
  return a->ncorners > 0 ? toGlm(a->cornerVerts) : toGlm(a->npos);
}

// ---- the frame ------------------------------------------------------------------------------

void NavigationSystem::frame(float dt) {
  if (!crowd_) return;
  std::vector<NavAgent*> live;
  for (const Ref<NavAgent>& ref : agents_) {
    NavAgent* agent = ref.get();
    if (agent == nullptr) continue;
    // Agents that cannot join are skipped, so their transforms stay untouched and everyone in live
    // has a valid index for the loop below.
    if (agent->crowdIndex_ < 0 && !join(*agent, agent->transform().position())) continue;
    // Applied every frame, so changes to the agent's public fields take effect without a call.
    applyParameters(*agent);
    if (agent->moveRequested_ && !agent->stopped_) requestMove(*agent);
    // Inside the stopping distance the agent lets go of its target and slows to a halt.
    if (agent->stoppingDistance > 0.0f && hasPath(*agent) && remainingDistance(*agent) <= agent->stoppingDistance) {
      resetMove(*agent);
    }
    live.push_back(agent);
  }
  if (dt > 0.0f) crowd_->crowd->update(dt, nullptr);
  for (NavAgent* agent : live) {
    const dtCrowdAgent* a = crowd_->crowd->getAgent(agent->crowdIndex_);
    Transform& t = agent->transform();
    // The crowd owns the position of its agents: one set directly on the transform is overwritten
    // here, so moving an agent elsewhere takes warp.
    t.setPosition(toGlm(a->npos));
    // Height is dropped so that agents stay upright on slopes. Below the small speed limit the
    // heading is kept, since a velocity near zero has no usable direction.
    const glm::vec3 flat(a->vel[0], 0.0f, a->vel[2]);
    if (glm::length(flat) > 1e-3f && dt > 0.0f) {
      const glm::quat facing = math::lookRotation(flat);
      t.setRotation(math::rotateTowards(t.rotation(), facing, agent->angularSpeed * dt));
    }
  }
}

}  // namespace engine
