/*
 * Passes an agent's requests to the NavigationSystem and answers its queries from there. onEnable
 * joins the system; while system_ is null, requests are only remembered or applied to the entity
 * directly, and queries give false, zero or the entity's own position.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"

namespace engine {

bool NavAgent::setDestination(const glm::vec3& target) {
  destination_ = target;
  moveRequested_ = true;
  // The destination is already stored, so false for a stopped agent does not lose it:
  // setStopped(false) requests it.
  if (system_ == nullptr || stopped_) return false;
  return system_->requestMove(*this);
}

bool NavAgent::warp(const glm::vec3& position) {
  if (system_ == nullptr) {
    transform().setPosition(position);
    return false;
  }
  return system_->warp(*this, position);
}

void NavAgent::resetPath() {
  destination_.reset();
  moveRequested_ = false;
  if (system_ != nullptr) system_->resetMove(*this);
}

void NavAgent::setStopped(bool stopped) {
  if (stopped_ == stopped) return;
  stopped_ = stopped;
  if (system_ == nullptr) return;
  if (stopped) {
    system_->resetMove(*this);
    // Set after resetMove so that the flag ends up matching destination_, which stopping leaves in
    // place for the later resume.
    moveRequested_ = destination_.has_value();
  } else if (destination_) {
    system_->requestMove(*this);
  }
}

bool NavAgent::isOnNavMesh() const { return system_ != nullptr && system_->isOnMesh(*this); }
bool NavAgent::hasPath() const { return system_ != nullptr && system_->hasPath(*this); }
bool NavAgent::pathPending() const { return system_ != nullptr && system_->pathPending(*this); }
float NavAgent::remainingDistance() const { return system_ != nullptr ? system_->remainingDistance(*this) : 0.0f; }
glm::vec3 NavAgent::velocity() const { return system_ != nullptr ? system_->velocity(*this) : glm::vec3(0.0f); }
glm::vec3 NavAgent::steeringTarget() const {
  return system_ != nullptr ? system_->steeringTarget(*this) : transform().position();
}

void NavAgent::onEnable() { world().ensureSystem<NavigationSystem>().addAgent(*this); }

void NavAgent::onDisable() {
  if (system_ != nullptr) system_->removeAgent(*this);
}

}  // namespace engine
