#pragma once
// The main menu's first-run logic. A fresh install is greeted and sent into the tutorial battle;
// once the tutorial is done ("tut" = 1) the menu asks the server for a player id and reloads
// itself; with both set the component removes its object at once.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine::net {
struct HttpResponse;
}

namespace kestrune {

class tutMenuScript : public engine::Component {
 public:
  void onFirstFrame() override;

 private:
  // Asks "makeid.php" for a new id; a positive one is stored with its device secret and the menu
  // loads anew. The request is repeated until the server answers.
  void makeid();
  void onMadeId(const engine::net::HttpResponse& reply);
  // Waits 1 s, then moves to the battle scene through the loader.
  engine::Routine gotolevel();
};

}  // namespace kestrune
