/*
 * Keeps a navigation agent walking toward a goal object and shows whether its next stretch is
 * blocked. Each frame sends the goal's position to the agent if it differs from the last one sent,
 * then, while a path exists, moves the marker and casts a ray along that stretch. The tint needs
 * the renderer fetched on the first frame; without it the ray's result is dropped.
 */
#include "ai/agentController.h"

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Color.h"
#include "engine/render/Renderer.h"
#include "engine/util/Log.h"

namespace kestrune {

namespace {

constexpr engine::Color kBlockedByBuilding{1.0f, 1.0f, 0.0f, 1.0f};  // yellow

glm::vec3 flat(glm::vec3 v) {
  v.y = 0.0f;
  return v;
}

}  // namespace

void agentController::onFirstFrame() { render = get<engine::Renderer>(); }

void agentController::onFrame() {
  if (!agent || !goal) return;
  const glm::vec3 goalPosition = goal->transform().position();
  // A new goal waits until the current path is done, so the agent is not re-routed every frame.
  if (!agent->hasPath() && !engine::math::approximately(goalPosition, lastpos) && !agent->pathPending()) {
    lastpos = goalPosition;
    agent->setDestination(goalPosition);
    engine::log::line("set des");
  }
  if (agent->hasPath()) {
    if (debugtrans) debugtrans->transform().setPosition(agent->steeringTarget());
    showBlockedView();
  }
}

void agentController::showBlockedView() {
  auto* physics = world().system<engine::PhysicsSystem>();
  if (physics == nullptr) return;
  // Both ends are dropped to y = 0, so the ray runs level and its length is the ground distance,
  // whatever the height of either point.
  const glm::vec3 from = flat(transform().position());
  const glm::vec3 to = flat(agent->steeringTarget());
  const float distance = glm::length(to - from);
  if (distance <= 0.0f) return;  // standing on the corner: there is no line to test
  // Dividing by the distance gives the unit direction: from (0, 0, 0) to (3, 0, 4) the distance is
  // 5 and the direction (0.6, 0, 0.8). The same distance ends the ray at the corner, so nothing
  // beyond it counts.
  const auto hit = physics->raycast(from, (to - from) / distance, distance);
  if (!hit || hit->collider == nullptr || !render) return;
  const engine::MaterialPtr material = render->material();
  if (!material) return;
  material->color = hit->collider->entity().compareTag("Building") ? kBlockedByBuilding : engine::Color::white();
}

}  // namespace kestrune
