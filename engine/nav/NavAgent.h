#pragma once
// An agent that walks its entity over the navigation mesh, steered by the crowd of the World's
// NavigationSystem. Each frame the system moves the entity to the agent's position and turns it
// toward its velocity at angularSpeed.
//
// Settings may be changed at any time. An agent enabled before the mesh is baked joins the crowd
// once a mesh exists, at its entity's position if that is on the mesh.
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class NavigationSystem;

class NavAgent : public Component {
 public:
  float speed = 3.5f;             // world units per second at most
  float angularSpeed = 120.0f;    // degrees per second the entity turns toward its velocity
  float acceleration = 8.0f;      // world units per second squared
  float stoppingDistance = 0.0f;  // world units short of the destination where it stops
  float radius = 0.5f;            // world units, for avoiding other agents
  float height = 2.0f;            // world units

  // Asks for a path to the point on the mesh nearest `target`. False when no mesh point is near
  // it or the agent is not on the mesh.
  bool setDestination(const glm::vec3& target);
  std::optional<glm::vec3> destination() const { return destination_; }
  // Puts the agent at the mesh point nearest `position` (no walk) and drops its path.
  bool warp(const glm::vec3& position);
  void resetPath();

  bool isStopped() const { return stopped_; }
  void setStopped(bool stopped);  // keeps the destination; walking resumes when cleared

  bool isOnNavMesh() const;
  bool hasPath() const;
  bool pathPending() const;
  // Along the path to the destination, world units; 0 without a path.
  float remainingDistance() const;
  glm::vec3 velocity() const;        // world units per second
  glm::vec3 steeringTarget() const;  // the next corner the agent walks to

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system_ = nullptr;
  int crowdIndex_ = -1;                 // -1 while not in the crowd
  std::optional<glm::vec3> destination_;
  bool stopped_ = false;
  bool moveRequested_ = false;          // a destination waits to be handed to the crowd
};

}  // namespace engine
