#pragma once
// Muzzle points of a sprite unit's weapons for its current direction: `wepons` holds one child
// per direction index, each with one child per weapon muzzle.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "presentation/IsoAnim.h"
#include "presentation/IsoRotate.h"

namespace kestrune {

class IsoSpawn : public engine::Component {
 public:
  engine::Ref<engine::Entity> wepons;
  engine::Ref<IsoAnim> dir1;    // optional; read first
  engine::Ref<IsoRotate> dir2;  // optional

  // World position of muzzle weponNumber for the current direction. A hierarchy without that
  // muzzle gives the own position rather than no point at all.
  glm::vec3 getSpawnPoint(int weponNumber) const;

 private:
  int maxrotation = 0;  // read by nothing
};

}  // namespace kestrune
