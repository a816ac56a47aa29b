/*
 * A stored "rated" key decides whether the button exists: onCreate destroys the entity when the
 * key is present, and a confirmed answer writes the key and destroys the entity at once.
 */
#include "frontend/ratingScript.h"

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/system/Application.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/storeLink.h"

namespace kestrune {
namespace {
constexpr const char* kRated = "rated";
}

ratingScript::ratingScript() : marketurl("bazaar://details?id=" + engine::system::applicationIdentifier()) {}

void ratingScript::onCreate() {
  if (world().prefs().hasKey(kRated)) world().destroy(entity());
}

void ratingScript::onClickRating() {
  const engine::Ref<ratingScript> self(this);
  // The answer comes later, when this component may be gone, so the callback goes through the
  // reference and does nothing if it yields null.
  UIDialogMessage::Show("If you like this game please rate it", "Rate", "Rate", std::nullopt, [self](int result) {
    if (ratingScript* rating = self.get()) rating->ratingresoult(result);
  });
}

void ratingScript::ratingresoult(int result) {
  if (result != 0) return;
  openStoreLink(marketurl, storeWebBase);
  world().prefs().setInt(kRated, 1);
  world().destroy(entity());
}

}  // namespace kestrune
