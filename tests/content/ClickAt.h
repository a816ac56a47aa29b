#pragma once
// A pointer click on a named UI element, through the engine's input as a player's finger gives it.
#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"

namespace kestrune::testing {

// Clicks at `at` of the element's rectangle ({0.5, 0.5} the middle), which must be the element's
// own to press (a graphic in front of it would take the press away); then one frame of `frame`
// seconds for the UI to take it. The first live element of that name counts.
inline void clickAt(engine::World& world, const std::string& name, glm::vec2 at = {0.5f, 0.5f},
                    float frame = 1.0f / 60.0f) {
  engine::Entity* e = world.findByName(name);
  ASSERT_NE(e, nullptr) << name;
  const engine::ui::RectLayout* layout = e->get<engine::ui::RectLayout>();
  ASSERT_NE(layout, nullptr) << name;
  const engine::ui::Rect r = layout->worldRect();
  const glm::vec2 point = r.min + (r.max - r.min) * at;
  const engine::Entity* target = engine::ui::EventSystem::of(world).pressTarget(point);
  ASSERT_EQ(target, e) << name << " is covered there by " << (target ? target->name() : std::string("nothing"));
  world.input().tap(point);
  world.step(frame);
}

}  // namespace kestrune::testing
