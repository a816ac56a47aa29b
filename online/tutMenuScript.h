#pragma once
// The main menu's first-run logic. A fresh install is greeted and sent into the tutorial battle;
// once the tutorial is done ("tut" = 1) the menu asks the server for a player id and reloads
// itself; with both set the component removes its object at once.
//
// At a first start the rules panel comes first: the greeting waits until the player has closed
// it, so that it never covers the rules.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/net/fwd.h"

namespace kestrune {

class tutMenuScript : public engine::Component {
 public:
  engine::Ref<engine::Entity> rulesPanel;  // the rules panel of the first start; the greeting waits for it

  void onFirstFrame() override;

 private:
  // Asks "makeid.php" for a new id; a positive one is stored with its device secret and the menu
  // loads anew. The request is repeated until the server answers.
  void makeid();
  void onMadeId(const engine::net::HttpResponse& reply);
  // Waits 1 s, then moves to the battle scene through the loader.
  engine::Routine gotolevel();
  // Waits while the rules panel is open, then greets the player.
  engine::Routine greetAfterRules();
  void greet();
};

}  // namespace kestrune
