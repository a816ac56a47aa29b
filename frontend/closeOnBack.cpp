/*
 * Lets one back press close one panel. Enabled panels register in a list shared by all worlds; on
 * a press each panel's onFrame searches that list for the topmost panel of its own world, and only
 * the panel that finds itself there closes.
 */
#include "frontend/closeOnBack.h"

#include <algorithm>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "frontend/UIDialogMessage.h"

namespace kestrune {
namespace {

// The open panels of every world, in no particular order; each knows its world.
std::vector<closeOnBack*>& openPanels() {
  static std::vector<closeOnBack*> panels;
  return panels;
}

uint64_t nextOpening = 0;

}  // namespace

bool closeOnBack::anyOpen(const engine::World& world) {
  return std::any_of(openPanels().begin(), openPanels().end(),
                     [&world](const closeOnBack* p) { return &p->world() == &world; });
}

void closeOnBack::onEnable() {
  // Incremented on every enabling, so a larger number means opened later, and a reopened panel
  // counts as newest.
  openedAt_ = ++nextOpening;
  openPanels().push_back(this);
}

void closeOnBack::onDisable() { std::erase(openPanels(), this); }

void closeOnBack::onDestroy() { std::erase(openPanels(), this); }

void closeOnBack::close() {
  std::erase(openPanels(), this);  // closed from now on, even while the destruction waits
  if (destroyOnClose) {
    entity().setActive(false);
    world().destroy(entity());
  } else {
    entity().setActive(false);
  }
}

void closeOnBack::onFrame() {
  if (UIDialogMessage::dontHide || UIDialogMessage::InShowing || UIDialogMessage::isModalShow) return;
  engine::World& here = world();
  if (!here.input().backPressed() || UIDialogBase::backKeyUsedFrame == here.time().frameCount()) return;
  const closeOnBack* top = nullptr;
  for (const closeOnBack* p : openPanels()) {
    if (&p->world() != &here) continue;
    // With panels at layer 5 opened third and at layer 7 opened first and second, the second one
    // wins.
    if (!top || p->layer > top->layer || (p->layer == top->layer && p->openedAt_ > top->openedAt_)) top = p;
  }
  if (top != this) return;
  // Marks the press as used; otherwise the panel beneath, now topmost, could close in this same
  // frame.
  UIDialogBase::backKeyUsedFrame = here.time().frameCount();
  close();
}

}  // namespace kestrune
