#pragma once
// A capture point: an idle robot stands on it, and a driven robot that stays in its trigger
// volume long enough moves into that robot, leaving its old body behind as the point's new idle
// robot. The ring's fill fraction is the capture progress.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class robotGetter : public engine::Component {
 public:
  static constexpr float kCoolDown = 5.0f;  // seconds of standing before the point works again

  engine::Ref<engine::Entity> itembot;  // the idle robot of this point

 private:
  bool isgetting = false;  // a capture is under way

 public:
  engine::Ref<engine::ui::Image> circleImage;  // progress ring, fill 0 to 1

 private:
  engine::Ref<engine::Collider> currenthit;  // shape of the robot that is capturing

 public:
  engine::Ref<engine::Entity> hex_common;
  engine::Ref<engine::Entity> hex_rare;
  engine::Ref<engine::Entity> hex_epic;
  engine::Ref<engine::Entity> hex_legendary;

 private:
  float waittoGetAgain = 0;  // seconds of cool-down left

 public:
  float timetoget = 0.1f;                   // ring fill per second: 0.1 makes a capture take 10 s
  engine::Ref<engine::ui::Text> robotname;  // the idle robot's robotName

  // Puts an idle copy of the robot template on this point.
  void makebot(const engine::Template* robotTemplate);
  // Shows the mark of the idle robot's rarity and its name.
  void sethexagon();

  void onFrame() override;
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerEnd(engine::Collider& other) override;

  // Read-outs for the HUD, the bots and tests.
  bool capturing() const { return isgetting; }
  float coolDownLeft() const { return waittoGetAgain; }

 private:
  void resetCapture();
  void capture(engine::Entity& capturer);
};

}  // namespace kestrune
