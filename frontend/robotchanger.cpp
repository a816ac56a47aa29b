/*
 * Builds the display copies once, on the first frame, and from then on only switches them on and
 * off. allbots and madebots share their indices, with a null reference where the catalogue has a
 * null entry, and currentarr picks the copy on show. Paging switches the old copy off, moves the
 * index round the ring and leaves it to showCurrent to switch on the new copy and fill the stat
 * panel.
 */
#include "frontend/robotchanger.h"

#include "battle/roboholder.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Canvas.h"
#include "frontend/robotInfoScript.h"
#include "presentation/groupcolor.h"

namespace kestrune {

void robotchanger::onFirstFrame() {
  if (!roboholder::instance) return;  // the catalogue must be created before the browser
  allbots = roboholder::instance->allrobots;
  madebots.assign(allbots.size(), engine::Ref<engine::Entity>());
  for (size_t i = 0; i < allbots.size(); ++i) {
    if (!allbots[i]) continue;
    engine::Entity& copy = world().spawn(*allbots[i], transform().position(), transform().rotation());
    copy.transform().setLocalScale(copy.transform().localScale() * botScale);
    hideBattleBars(copy);
    copy.setActive(false);
    copy.setParent(&entity(), true);
    madebots[i] = &copy;
  }
  currentarr = 0;
  showCurrent();
}

void robotchanger::nextBot() {
  if (madebots.empty()) return;
  if (madebots[size_t(currentarr)]) madebots[size_t(currentarr)]->setActive(false);
  ++currentarr;
  // With five robots, forward from index 4 goes to 0, and prevBot takes 0 back to 4.
  if (currentarr >= static_cast<int>(allbots.size())) currentarr = 0;
  showCurrent();
}

void robotchanger::prevBot() {
  if (madebots.empty()) return;
  if (madebots[size_t(currentarr)]) madebots[size_t(currentarr)]->setActive(false);
  --currentarr;
  if (currentarr < 0) currentarr = static_cast<int>(allbots.size()) - 1;
  showCurrent();
}

void robotchanger::showCurrent() {
  if (madebots.empty()) return;  // an empty catalogue shows nothing
  engine::Entity* copy = madebots[size_t(currentarr)].get();
  // An empty slot still takes its turn in the ring; the stat panel is not touched for it.
  if (!copy) return;
  copy->setActive(true);
  // Shown as the player's own robot would be, in the player's colour.
  if (auto* colours = copy->get<groupcolor>()) colours->setcolors("player");
  if (botIS) {
    if (const robotController* rc = copy->get<robotController>()) botIS->setBotInfo(*rc);
  }
  makeBodyKinematic(*copy);
}

// Searches the copy from the top down and stops at a world-space canvas, since switching that off
// hides everything beneath it.
void robotchanger::hideBattleBars(engine::Entity& copy) {
  if (const auto* canvas = copy.get<engine::ui::Canvas>(); canvas && canvas->worldSpace) {
    copy.setActive(false);
    return;
  }
  for (engine::Entity* child : copy.children()) hideBattleBars(*child);
}

void robotchanger::makeBodyKinematic(engine::Entity& copy) {
  if (auto* body = copy.get<engine::RigidBody>()) body->setKinematic(true);
}

}  // namespace kestrune
