#pragma once
// The drop-in and the start countdown. Before its first frame it creates the player's robot and
// the computer robots a little above random points of the navigation mesh; once the start button
// is pressed it counts down, then starts the match and fades its own panel out.
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/fwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class jumpingScript : public engine::Component {
 public:
  static constexpr int kArenaDraw = 200;          // drop points are drawn from 0..199 on x and z
  static constexpr float kNearestDistance = 1000;  // world units searched for a mesh point
  static constexpr float kQueryHeight = 10;       // world y of the mesh query
  static constexpr float kFadeSeconds = 0.3f;
  static constexpr double kHintSeconds = 2;       // the movement hint stays this long after the first move

  int enemySpawnNumber = 0;                        // computer robots to create
  float timeToStart = 5;                           // countdown, seconds
  engine::Ref<engine::ui::Text> timerText;         // shows the countdown
  std::vector<const engine::Template*> firstRobots;  // the player's pick and the computer robots' pool
  engine::Ref<engine::AnimationController> anim;   // declared; not used
  engine::Ref<engine::Entity> clouds;              // declared; not used
  engine::Ref<engine::Entity> startui;             // the pre-match interface, hidden at the end
  engine::Ref<engine::ui::CanvasGroup> gameui;     // the in-match interface, made opaque at the end
  engine::Ref<engine::ui::Joystick> joystick;      // the move joystick
  engine::Ref<engine::Entity> tutui;               // the movement hint

  void onFirstFrame() override;
  void onFrame() override;

  void onSelectRobot(int index) { playerfirstBot = index; }
  void setGameStarted(bool started);
  // A drop point: the mesh point nearest to (x, 10, y), at the spawn height.
  glm::vec3 pickNearest(float x, float y) const;
  void hideme();

  int selectedRobot() const { return playerfirstBot; }
  const glm::vec3& dropPosition() const { return droppos; }
  bool countdownDone() const { return itsdone; }
  bool playerMoved() const { return isPlayerMoved; }

 private:
  engine::Routine hideHintLater();

  int playerfirstBot = 0;   // index into firstRobots of the player's robot
  glm::vec3 droppos{0.0f};  // where the player's robot was created
  bool itsdone = false;     // the countdown has finished
  float hightOfSpawn = 7;   // world y at which robots are created
  bool isPlayerMoved = false;
};

}  // namespace kestrune
