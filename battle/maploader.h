#pragma once
// Picks one of the map layouts and one of the ground materials at random when the battle opens.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/render/Material.h"
#include "engine/render/fwd.h"

namespace kestrune {

class maploader : public engine::Component {
 public:
  // World position of every layout's copy; layouts put their playable ground at x, z 0..200 from there.
  static constexpr float kLayoutZ = -209.2f;

  std::vector<const engine::Template*> maps;  // alternative map layouts; must not be empty
  engine::Ref<engine::Renderer> Ground;           // the ground's renderer
  std::vector<engine::MaterialPtr> groundMats;    // alternative ground materials; must not be empty

  void onCreate() override;

  // The layout copy made on creation.
  engine::Entity* layout() const { return layout_.get(); }

 private:
  engine::Ref<engine::Entity> layout_;
};

}  // namespace kestrune
