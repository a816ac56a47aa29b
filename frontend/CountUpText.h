#pragma once
// Counts a figure up on screen: each time game code writes a new number into the Text on this
// entity, it shows 0 first and climbs to that number over `seconds` of real time, after `delay`;
// at the end the text is exactly what was written. Texts that are not numbers are shown as they
// are. Only what is shown changes, never the figure game code computed.
#include <string>

#include "engine/core/Component.h"

namespace kestrune {

class CountUpText : public engine::Component {
 public:
  float delay = 0.0f;    // real seconds from the new number to the count's start
  float seconds = 0.8f;  // real seconds of the count

  void onFrame() override;

 private:
  std::string target_;  // what game code wrote
  std::string shown_;   // what this component wrote last
  double started_ = 0.0;
  double value_ = 0.0;
  bool counting_ = false;
};

}  // namespace kestrune
