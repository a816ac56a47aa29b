#pragma once
// A test tool: when its scene starts it places copies of `prefab` on the cells of square rings
// around the world origin, ring by ring, until its placement budget is used up.
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace kestrune {

class testbuilder : public engine::Component {
 public:
  const engine::Template* prefab = nullptr;  // what is copied
  int gridlengh = 4;    // number of rings; ring 0 is the origin cell
  int gridcount = 4;    // placement budget; every attempt uses one unit
  int gridsize = 2;     // world units between neighbouring cells
  float waittime = 5;   // seconds; read by nothing

  // Places a copy of prefab at world (posx, 0, posy) with no rotation.
  void addobject(int posx, int posy);

  void onFirstFrame() override;
};

}  // namespace kestrune
