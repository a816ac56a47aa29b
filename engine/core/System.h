#pragma once
// A world-wide service that the frame loop drives (physics, navigation, animation, rendering,
// audio, tweens). Each hook runs at one fixed moment of the frame; see docs/ENGINE.md.

namespace engine {

class World;

class System {
 public:
  explicit System(World& world) : world_(world) {}
  virtual ~System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  virtual void beginFrame() {}         // after input and the first-frame calls, before physics steps
  virtual void fixedStep(float dt) {}  // after every component's onPhysicsStep, once per physics step
  virtual void frame(float dt) {}      // after onFrame, routines and repeating calls
  virtual void animate(float dt) {}    // animation and root motion, before onAfterFrame
  virtual void render() {}             // after onAfterFrame
  virtual void endFrame() {}           // after destroys and scene swaps
  // At a scene swap, once the old scene's entities are gone and before the new scene's wake (and,
  // for a load that is not built in the background, before its build steps run).
  virtual void betweenScenes() {}

  // Whether the system's hooks also run in the world's paused frames (with dt 0 and no fixed
  // steps): the ones that show, hear and take input for the pause screens say yes.
  virtual bool runsWhilePaused() const { return false; }

  World& world() const { return world_; }

 private:
  World& world_;
};

}  // namespace engine
