#pragma once
// Gives a pooled effect its lifetime: each time it is taken from the pool (which enables it) it
// goes back after `aftertime` seconds of game time. Parking it earlier ends the wait, so it is
// never given back twice.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace kestrune {

class unspawnAfter : public engine::Component {
 public:
  float aftertime = 2;  // seconds

  void onEnable() override;

 private:
  engine::Routine returnLater();
};

}  // namespace kestrune
