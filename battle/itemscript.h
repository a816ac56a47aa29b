#pragma once
// A supply item: heals the first damaged robot whose shape stays in its trigger volume, then
// disappears. Full-health robots and idle robots ("itembot") leave it where it is.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

enum class itemType : int32_t { health = 0, shild = 1, ammo = 2 };

class itemscript : public engine::Component {
 public:
  itemType itemtype = itemType::health;  // every item is a health item from its first frame on
  int giveAmount = 20;                   // hit points restored; replaced by gameConfigs.healthGiveAmount

 private:
  [[maybe_unused]] bool isgetting = false;  // kept from the template; nothing uses it

 public:
  engine::Ref<engine::ui::Image> circleImage;  // kept from the template; nothing uses it

 private:
  [[maybe_unused]] engine::Ref<engine::Collider> currenthit;  // kept from the template; nothing uses it

 public:
  engine::Ref<engine::Entity> shildchild;    // look of a shield item; never shown
  engine::Ref<engine::Entity> ammochild;     // look of an ammunition item; never shown
  engine::Ref<engine::Entity> healthchild;   // look of a health item; shown before the first frame
  const engine::Template* healtheffect = nullptr;  // attached to the robot that takes the item

  void onFirstFrame() override;
  void onTriggerStay(engine::Collider& other) override;
};

}  // namespace kestrune
