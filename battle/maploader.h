#pragma once
// Picks one of the map layouts and one of the ground materials at random when the battle opens.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

namespace kestrune {

class maploader : public engine::Component {
 public:
  // World position of every layout's copy; layouts put their playable ground at x, z 0..200 from there.
  static constexpr float kLayoutZ = -209.2f;

  std::vector<const engine::Template*> maps;  // alternative map layouts; must not be empty
  // The ground's object. Its renderer takes the material once rendering exists.
  engine::Ref<engine::Entity> Ground;
  std::vector<std::string> groundMats;  // alternative ground materials by name; must not be empty

  void onCreate() override;

  // The layout copy made on creation, and the material given to the ground (empty when none).
  engine::Entity* layout() const { return layout_.get(); }
  const std::string& groundMaterial() const { return groundMaterial_; }

 private:
  // Left to bind when rendering lands: the ground's renderer takes this material.
  void applyGroundMaterial(const std::string& material);

  engine::Ref<engine::Entity> layout_;
  std::string groundMaterial_;
};

}  // namespace kestrune
