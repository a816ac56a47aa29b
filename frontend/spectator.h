#pragma once
// Watching the rest of a match after the player's robot fell: the camera follows the robot that
// destroyed the player (or the standing robot nearest to where the player fell), a label says
// whom, Tab or the sticks (or the left and right keys) switch between the robots still standing,
// and Escape, or the end of the match, brings the result back. Watching only moves the camera:
// the match goes on exactly as it would without it.
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class flowplayer;

class spectator : public engine::Component {
 public:
  engine::Ref<flowplayer> camera;
  engine::Ref<engine::Entity> labelRoot;  // shown while watching
  engine::Ref<engine::ui::Text> label;
  std::function<void()> onStop;           // the result comes back

  void start();
  void stop();
  bool watching() const { return watching_; }
  // The next (+1) or previous (-1) standing robot in the order they stand in the match.
  void next(int direction);
  engine::Entity* target() const { return target_.get(); }

  void onFrame() override;

 private:
  void follow(engine::Entity* robot);
  engine::Entity* nearestTo(glm::vec3 spot) const;

  bool watching_ = false;
  bool stickHeld_ = false;  // a stick switch waits for the stick to come back first
  engine::Ref<engine::Entity> target_;
};

}  // namespace kestrune
