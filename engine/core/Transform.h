#pragma once
// Position, rotation and scale of an entity, local to its parent, with the world values derived.
//
// World values are cached and recomputed lazily; any local change marks this transform and all
// its descendants stale and bumps their version(), so systems (physics, rendering) can tell
// cheaply whether an entity was moved by game code since they last looked.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Entity;

class Transform {
 public:
  explicit Transform(Entity& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  // Local values (relative to the parent; world values for a root).
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalPosition(const glm::vec3& position);
  void setLocalRotation(const glm::quat& rotation);
  void setLocalScale(const glm::vec3& scale);
  void setLocal(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
  glm::vec3 localEulerAngles() const;                  // degrees, each in [0, 360)
  void setLocalEulerAngles(const glm::vec3& degrees);

  // World values.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;                        // world scale, ignoring skew
  glm::vec3 eulerAngles() const;                       // degrees, each in [0, 360)
  void setPosition(const glm::vec3& position);
  void setRotation(const glm::quat& rotation);
  void setPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
  void setEulerAngles(const glm::vec3& degrees);
  const glm::mat4& worldMatrix() const;

  // Directions of the world rotation.
  glm::vec3 forward() const;  // +z
  glm::vec3 right() const;    // +x
  glm::vec3 up() const;       // +y

  void translate(const glm::vec3& worldOffset) { setPosition(position() + worldOffset); }
  void rotate(const glm::vec3& axis, float degrees, bool worldSpace = false);

  glm::vec3 transformPoint(const glm::vec3& localPoint) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& worldPoint) const;
  glm::vec3 transformDirection(const glm::vec3& localDirection) const;      // rotation only
  glm::vec3 inverseTransformDirection(const glm::vec3& worldDirection) const;  // rotation only

  // Increases whenever the world transform may have changed: it differs from every value read
  // before the change.
  uint64_t version() const {
    if (markedDown_) unmarkUp();
    return version_;
  }

  Entity& entity() const { return owner_; }

  // A system that keeps its own copy of where this transform is (the physics) asks to be told of
  // moves, so each step it visits only what moved instead of comparing every version: the first
  // version change after the mark was last cleared appends `tag` to `moves`. Null stops it.
  void follow(std::vector<uint32_t>* moves, uint32_t tag) {
    moves_ = moves;
    moveTag_ = tag;
    moveListed_ = false;
  }
  void clearMoveMark() { moveListed_ = false; }
  // Something else the follower copies changed (the entity's layer): listed as a move would be,
  // without a new version.
  void tellFollower() {
    if (moves_ != nullptr && !moveListed_) {
      moveListed_ = true;
      moves_->push_back(moveTag_);
    }
  }
  const std::vector<uint32_t>* followedBy() const { return moves_; }
  uint32_t moveTag() const { return moveTag_; }

 private:
  friend class Entity;
  void markStale();
  void unmarkUp() const;
  void update() const;
  const Transform* parentTransform() const;

  Entity& owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool stale_ = true;
  // This transform and every descendant are stale and have moved their versions since anyone
  // last read them, so marking this subtree again would change nothing anyone could see. Only
  // ever set on a whole subtree: where it is set on a transform, it is set on all below.
  mutable bool markedDown_ = false;
  uint64_t version_ = 1;
  bool moveListed_ = false;  // moveTag_ is on moves_ since the follower last looked
  uint32_t moveTag_ = 0;
  std::vector<uint32_t>* moves_ = nullptr;
};

}  // namespace engine
