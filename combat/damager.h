#pragma once
// The battle's one floating damage number: ShowDamage puts a text at a world position in a
// colour, and the text fades out at hidespeed. A new call replaces the one on screen.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class damager : public engine::Component {
 public:
  static engine::Ref<damager> ins;  // set on creation
  engine::Ref<engine::ui::Text> dmtext;  // the text that shows the number
  float upspeed = 0;                     // kept from the content; the number does not rise
  float hidespeed = 0;                   // alpha units per second

  void ShowDamage(const glm::vec3& pos, const std::string& showtext, const glm::vec4& color);

  void onCreate() override { ins = this; }
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace kestrune
