#pragma once
// Scenes: builders registered by build index (0 loader, 1 menu, 2 battle) and name.
//
// A scene builder adds build steps; loading runs them (all at once, or one per frame in the
// background, which is what the progress fraction counts) and then activates the new scene:
// the old scene's entities are destroyed, except those kept across loads, the new ones get their
// onCreate/onEnable in creation order, and the scene-loaded notification fires.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class World;

class SceneBuild {
 public:
  explicit SceneBuild(World& world) : world_(world) {}
  // Adds a step; steps run in the order added. Entities made inside a step belong to the new scene.
  void step(std::function<void(World&)> work) { steps_.push_back(std::move(work)); }
  World& world() const { return world_; }

 private:
  friend class World;
  World& world_;
  std::vector<std::function<void(World&)>> steps_;
};

struct SceneInfo {
  int buildIndex = -1;
  std::string name;
  std::function<void(SceneBuild&)> build;
};

class Scene {
 public:
  Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }

 private:
  int buildIndex_;
  std::string name_;
};

// A background load in progress. progress() runs from 0 to 1; isDone() once the scene is active.
class SceneLoad {
 public:
  float progress() const { return total_ == 0 ? (done_ ? 1.0f : 0.0f) : done_ ? 1.0f : float(next_) / float(total_ + 1); }
  bool isDone() const { return done_; }
  int buildIndex() const { return buildIndex_; }

 private:
  friend class World;
  int buildIndex_ = -1;
  size_t next_ = 0;
  size_t total_ = 0;
  bool done_ = false;
};

}  // namespace engine
