#pragma once
// Compares this build's version with the newest one the server announces and, when the server's
// is newer, shows the update prompt, whose button opens the game's store page.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class checkversion : public engine::Component {
 public:
  int gameversion = 0;                         // version number of this build
  engine::Ref<engine::Entity> activeupdate;    // the update prompt, activated for a newer version
  std::string marketurl;                       // the game's store page
  std::string storeWebBase;                    // the store's web site, where marketurl cannot open

  void onFirstFrame() override;
  // Bound to the update prompt's button.
  void onButtonUpdate();
};

}  // namespace kestrune
