#pragma once
// A movement try-out: walks a navigation agent after a goal object, and tints this object's
// material yellow while a building stands between the agent and the next corner of its path
// (white when something else does).
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/nav/fwd.h"
#include "engine/render/fwd.h"

namespace kestrune {

class agentController : public engine::Component {
 public:
  engine::Ref<engine::Entity> goal;        // the object to follow
  engine::Ref<engine::NavAgent> agent;     // the agent that walks
  engine::Ref<engine::Entity> debugtrans;  // marker put on the agent's steering target
  engine::Ref<engine::Renderer> render;    // this object's renderer, found before the first frame
  glm::vec3 lastpos{0.0f};                 // goal position last sent to the agent

  void onFirstFrame() override;
  void onFrame() override;

 private:
  // Tints by what stands on the flat line to the next path corner; no hit leaves the colour.
  void showBlockedView();
};

}  // namespace kestrune
