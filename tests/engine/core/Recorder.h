#pragma once
// Test component that writes every callback it receives into a shared journal, and can run a
// scripted action inside any callback.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine::testing {

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  // Runs `action` inside the named callback ("create", "enable", "first", "frame", ...).
  void on(const std::string& callback, std::function<void(Recorder&)> action) { actions_[callback] = std::move(action); }

  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onFirstFrame() override { note("first"); }
  void onPhysicsStep() override { note("physics"); }
  void onFrame() override { note("frame"); }
  void onAfterFrame() override { note("after"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

  const std::string& label() const { return label_; }
  bool recordPhysics = false;  // physics steps are many; off unless a test asks

 private:
  void note(const std::string& callback) {
    if (callback != "physics" || recordPhysics) journal_.push_back(label_ + "." + callback);
    auto it = actions_.find(callback);
    if (it != actions_.end()) {
      auto action = it->second;  // an action may replace itself
      action(*this);
    }
  }

  Journal& journal_;
  std::string label_;
  std::map<std::string, std::function<void(Recorder&)>> actions_;
};

}  // namespace engine::testing
