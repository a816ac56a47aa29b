#pragma once
// Marks a robot's collection volume: mass pieces that meet the trigger volume under this robot
// fly to it. The attraction itself lives in massScript.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kestrune {

class robotController;

class collectMass : public engine::Component {
 public:
  void onCreate() override;

  robotController* controller() const { return myrc.get(); }

 private:
  engine::Ref<robotController> myrc;  // the robot's controller
};

}  // namespace kestrune
