#pragma once
// The local advertising service: the queries a game makes of an ad network (supported,
// initialised, initialise, placement ready, show), answered on the device itself.
//
// There is no ad inventory behind it. In test mode every placement is ready and showing one puts
// a full-screen card of our own on top of everything (a canvas with a dark image and the text
// "Advertisement") for `cardSeconds` of real time, then reports `finished`. Outside test mode no
// placement is ever ready and a show reports `failed` at once. Lives as long as its World, so
// initialisation survives scene loads.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {
class Entity;
class World;
}  // namespace engine

namespace engine::system {

enum class AdShowResult { finished, skipped, failed };

class Advertising final : public System {
 public:
  explicit Advertising(World& world);
  static Advertising& of(World& world);  // created on first use

  bool supported = true;    // the local service runs on every device; false mimics one without ads
  float cardSeconds = 3.0f; // real seconds the test card stays up

  bool isSupported() const { return supported; }
  bool isInitialized() const { return initialized_; }
  // Remembers the game id and mode; a second call changes nothing (the first one holds).
  void initialize(std::string gameId, bool testMode);
  bool isReady(std::string_view placementId) const;
  // Shows the placement and calls onFinished once with the outcome (at once when not ready).
  void show(std::string_view placementId, std::function<void(AdShowResult)> onFinished = {});

  bool isShowing() const { return showing_; }
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }
  int initializeCalls() const { return initializeCalls_; }  // how often initialise was asked
  Entity* card() const { return card_.get(); }              // the card on screen, if any

  void frame(float dt) override;

 private:
  void finish(AdShowResult outcome);

  bool initialized_ = false;
  bool testMode_ = false;
  std::string gameId_;
  int initializeCalls_ = 0;
  bool showing_ = false;
  double shownAt_ = 0;  // real seconds since the world started
  Ref<Entity> card_;
  std::function<void(AdShowResult)> onFinished_;
};

}  // namespace engine::system
