#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"
#include "engine/math/MathUtil.h"

namespace engine {

const Transform* Transform::parentTransform() const {
  Entity* parent = owner_.parent();
  return parent ? &parent->transform() : nullptr;
}

void Transform::markStale() {
  // A subtree marked since anyone last looked at it is left alone: every world value below is
  // still waiting to be recomputed and every version has moved past what was last read. Game
  // code turns and moves the same robot several times between two physics steps, and each
  // robot is a tree of parts.
  if (markedDown_) return;
  ++version_;
  stale_ = true;
  tellFollower();
  for (Entity* child : owner_.children()) child->transform().markStale();
  markedDown_ = true;
}

void Transform::unmarkUp() const {
  // The marks form the lower part of each path from a root: clear this one and those above it.
  for (const Transform* t = this; t != nullptr && t->markedDown_; t = t->parentTransform()) t->markedDown_ = false;
}

void Transform::update() const {
  if (!stale_) return;
  if (markedDown_) unmarkUp();  // fresh from here on, so no longer a subtree waiting as a whole
  glm::mat4 local = math::trs(localPosition_, localRotation_, localScale_);
  if (const Transform* parent = parentTransform()) {
    world_ = parent->worldMatrix() * local;
    worldRotation_ = glm::normalize(parent->rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  stale_ = false;
}

void Transform::setLocalPosition(const glm::vec3& position) {
  localPosition_ = position;
  markStale();
}

void Transform::setLocalRotation(const glm::quat& rotation) {
  localRotation_ = glm::normalize(rotation);
  markStale();
}

void Transform::setLocalScale(const glm::vec3& scale) {
  localScale_ = scale;
  markStale();
}

void Transform::setLocal(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
  localPosition_ = position;
  localRotation_ = glm::normalize(rotation);
  localScale_ = scale;
  markStale();
}

glm::vec3 Transform::localEulerAngles() const { return math::eulerAngles(localRotation_); }

void Transform::setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(math::euler(degrees)); }

glm::vec3 Transform::position() const {
  update();
  return glm::vec3(world_[3]);
}

glm::quat Transform::rotation() const {
  update();
  return worldRotation_;
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 scale = localScale_;
  for (const Transform* t = parentTransform(); t; t = t->parentTransform()) scale *= t->localScale_;
  return scale;
}

glm::vec3 Transform::eulerAngles() const { return math::eulerAngles(rotation()); }

void Transform::setPosition(const glm::vec3& position) {
  if (const Transform* parent = parentTransform()) {
    localPosition_ = glm::vec3(glm::inverse(parent->worldMatrix()) * glm::vec4(position, 1.0f));
  } else {
    localPosition_ = position;
  }
  markStale();
}

void Transform::setRotation(const glm::quat& rotation) {
  if (const Transform* parent = parentTransform()) {
    localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * rotation);
  } else {
    localRotation_ = glm::normalize(rotation);
  }
  markStale();
}

void Transform::setPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  // Both locals come from the parent alone, so the subtree is marked once for the two.
  if (const Transform* parent = parentTransform()) {
    localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * rotation);
    localPosition_ = glm::vec3(glm::inverse(parent->worldMatrix()) * glm::vec4(position, 1.0f));
  } else {
    localRotation_ = glm::normalize(rotation);
    localPosition_ = position;
  }
  markStale();
}

void Transform::setEulerAngles(const glm::vec3& degrees) { setRotation(math::euler(degrees)); }

const glm::mat4& Transform::worldMatrix() const {
  update();
  return world_;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::rotate(const glm::vec3& axis, float degrees, bool worldSpace) {
  glm::quat turn = math::angleAxis(degrees, axis);
  if (worldSpace) {
    setRotation(turn * rotation());
  } else {
    setLocalRotation(localRotation_ * turn);
  }
}

glm::vec3 Transform::transformPoint(const glm::vec3& localPoint) const {
  return glm::vec3(worldMatrix() * glm::vec4(localPoint, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& worldPoint) const {
  return glm::vec3(glm::inverse(worldMatrix()) * glm::vec4(worldPoint, 1.0f));
}

glm::vec3 Transform::transformDirection(const glm::vec3& localDirection) const {
  return rotation() * localDirection;
}

glm::vec3 Transform::inverseTransformDirection(const glm::vec3& worldDirection) const {
  return glm::inverse(rotation()) * worldDirection;
}

}  // namespace engine
