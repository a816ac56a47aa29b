#include "engine/render/Renderer.h"
#include "presentation/groupcolor.h"

namespace kestrune {

void groupcolor::setcolors(const std::string& group) {
  paintedGroup_ = group;
  const engine::MaterialPtr& team = group == "player" ? mygroup : enemygroup;
  for (const engine::Ref<engine::Renderer>& renderer : renderers) {
    // A part destroyed since the template was built (a thrown-off body part) is skipped.
    if (renderer) renderer->setMaterial(team);
  }
}

}  // namespace kestrune
