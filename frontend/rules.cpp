#include "frontend/rules.h"

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace kestrune {
namespace {
constexpr const char* kRulesAccepted = "rulesAccepted";
}

void rules::onCreate() {
  engine::Entity* panel = entity().child(0);
  if (world().prefs().hasKey(kRulesAccepted)) {
    if (panel) {
      panel->setActive(false);  // gone from this frame on, not only from its end
      world().destroy(*panel);
    }
    return;
  }
  if (panel) panel->setActive(true);
  world().prefs().setInt(kRulesAccepted, 1);
}

void rules::showRules() {
  if (!rulesfab) return;
  engine::Entity& copy = world().spawn(*rulesfab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &entity());
  // Keep the template's own local layout rather than the spawn position.
  const engine::Transform& layout = rulesfab->prototype().transform();
  copy.transform().setLocal(layout.localPosition(), layout.localRotation(), layout.localScale());
  copy.setActive(true);
}

}  // namespace kestrune
