#pragma once
// Initialises the advertising service once per process, so the end of a match can offer its
// "video" placement. The game ids belong to the game's advertising account: scene settings.
#include <string>

#include "engine/core/Component.h"

namespace kestrune {

class adsinit : public engine::Component {
 public:
  std::string appleGameID;   // game id for the other mobile platform; not read
  std::string googleGameID;  // game id handed to the advertising service

  void onFirstFrame() override;
};

}  // namespace kestrune
