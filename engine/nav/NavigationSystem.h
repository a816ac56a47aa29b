#pragma once
// Navigation of a World: the baked mesh, its queries, and the crowd that moves the NavAgents.
// The crowd advances in `frame` (after onFrame, routines and repeating calls), so destinations
// set during a frame are walked in the same frame.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavAgent;

class NavigationSystem : public System {
 public:
  static constexpr int kMaxAgents = 128;

  explicit NavigationSystem(World& world);
  ~NavigationSystem() override;

  // Bakes from the given triangles, or from the World's static colliders (enabled, solid, with
  // no body: the ground mesh and obstacle boxes). Agents rejoin the crowd on the new mesh.
  Result<void> bake(const nav::NavGeometry& geometry, const nav::NavBakeSettings& settings = {});
  Result<void> bakeStaticScene(const nav::NavBakeSettings& settings = {});
  nav::NavGeometry staticSceneGeometry() const;

  const nav::NavMesh& mesh() const { return mesh_; }
  std::optional<glm::vec3> nearestPoint(const glm::vec3& point, float maxDistance) const {
    return mesh_.nearestPoint(point, maxDistance);
  }

  void frame(float dt) override;

  // Called by NavAgent.
  void addAgent(NavAgent& agent);
  void removeAgent(NavAgent& agent);
  bool warp(NavAgent& agent, const glm::vec3& position);
  bool requestMove(NavAgent& agent);
  void resetMove(NavAgent& agent);
  bool isOnMesh(const NavAgent& agent) const;
  bool hasPath(const NavAgent& agent) const;
  bool pathPending(const NavAgent& agent) const;
  float remainingDistance(const NavAgent& agent) const;
  glm::vec3 velocity(const NavAgent& agent) const;
  glm::vec3 steeringTarget(const NavAgent& agent) const;

  struct Crowd;

 private:
  bool join(NavAgent& agent, const glm::vec3& position);
  void leave(NavAgent& agent);
  void applyParameters(NavAgent& agent);

  nav::NavMesh mesh_;
  std::unique_ptr<Crowd> crowd_;
  std::vector<Ref<NavAgent>> agents_;  // enabled agents, in the order they were enabled
};

}  // namespace engine
