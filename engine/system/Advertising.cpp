/*
 * Simulates an ad by building a full-screen card entity and timing it. show() starts the card and
 * stores the callback, frame() watches the clock, and finish() takes the card down and reports the
 * outcome. initialize() must have run in test mode first, otherwise show() reports failure
 * straight away. One card can be up at a time.
 */
#include "engine/system/Advertising.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"

namespace engine::system {
namespace {

constexpr int kCardSortingOrder = 10000;  // above every canvas of the game

// Anchors on the parent's opposite corners with no extra size make the element fill its parent.
void stretch(ui::RectLayout& layout) {
  layout.anchorMin = {0.0f, 0.0f};
  layout.anchorMax = {1.0f, 1.0f};
  layout.sizeDelta = {0.0f, 0.0f};
}

}  // namespace

Advertising::Advertising(World& world) : System(world) {}

Advertising& Advertising::of(World& world) { return world.ensureSystem<Advertising>(); }

void Advertising::initialize(std::string gameId, bool testMode) {
  // Counted before the early return, so repeated calls show up here even though they change
  // nothing else.
  ++initializeCalls_;
  if (initialized_) return;
  initialized_ = true;
  gameId_ = std::move(gameId);
  testMode_ = testMode;
  log::info("advertising: initialised for game " + gameId_ + (testMode_ ? " (test mode)" : ""));
}

bool Advertising::isReady(std::string_view placementId) const {
  return supported && initialized_ && testMode_ && !showing_ && !placementId.empty();
}

void Advertising::show(std::string_view placementId, std::function<void(AdShowResult)> onFinished) {
  if (!isReady(placementId)) {
    // The callback runs inside show() here, before it returns. This also happens when another card
    // is still up, and that card keeps its own callback.
    if (onFinished) onFinished(AdShowResult::failed);
    return;
  }
  showing_ = true;
  shownAt_ = world().time().realTime();
  onFinished_ = std::move(onFinished);

  Entity& card = world().createEntity("AdvertisementCard");
  world().keepAcrossLoads(card);  // a scene swap during the card does not cut it short
  auto& canvas = card.add<ui::Canvas>();
  canvas.sortingOrder = kCardSortingOrder;
  Entity& background = card.createChild("Background");
  stretch(background.add<ui::RectLayout>());
  background.add<ui::Image>().color = {0.05f, 0.05f, 0.08f, 0.95f};
  Entity& label = background.createChild("Text");
  stretch(label.add<ui::RectLayout>());
  auto& text = label.add<ui::Text>();
  text.text = "Advertisement";
  text.fontSize = 48.0f;
  text.color = {1.0f, 1.0f, 1.0f, 1.0f};
  card_ = &card;
}

void Advertising::frame(float) {
  // A card entity destroyed by other code leaves card_ empty, which ends the showing early and
  // still reports finished.
  if (!showing_) return;
  // Real time: the card must end while a finished match has its time scale at 0.
  if (!card_ || world().time().realTime() - shownAt_ >= cardSeconds) finish(AdShowResult::finished);
}

void Advertising::finish(AdShowResult outcome) {
  showing_ = false;
  if (Entity* card = card_.get()) world().destroy(*card);
  card_.reset();
  // The callback is moved out and all state reset before it runs, so a listener can call show()
  // again from inside it without its new callback being overwritten.
  auto callback = std::move(onFinished_);
  onFinished_ = nullptr;
  if (callback) callback(outcome);
}

}  // namespace engine::system
