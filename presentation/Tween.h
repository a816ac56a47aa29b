#pragma once
// One timed animation of one property of one scene object: its scale, its opacity, or a delayed
// switch of its active flag. Owned and stepped by the Tweens facility, not by its target.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "presentation/TweenEasing.h"

namespace kestrune {

enum class TweenKind : int32_t {
  scale = 0,   // the target's local scale
  opacity,     // group opacity, else UI image alpha, else mesh material alpha
  activation,  // the target's active flag
};

class Tween {
 public:
  Tween(TweenKind kind, engine::Entity& target, float duration, const glm::vec3& from, const glm::vec3& to,
        double realTimeNow);

  TweenKind kind;
  TweenEasing easing = TweenEasing::linear;
  int loopCount = 1;          // runs left; every tween of the game runs once
  float delay = 0;            // seconds to wait before the start
  float duration = 0;         // seconds of one run
  bool realTime = true;       // steps on real time, so it runs while the game's time scale is 0
  engine::Ref<engine::Entity> target;
  glm::vec3 from{0.0f};       // scale vector; opacity in x; activation flag in x (1 or 0)
  glm::vec3 to{0.0f};
  bool applyStartValue = true;  // set `from` at the start (scale and opacity)
  float age = 0;              // seconds since the start
  bool started = false;       // the start step has run

  // Chained right after the tween is started, before its first step.
  Tween& setEasing(TweenEasing value) { easing = value; return *this; }
  Tween& setDelay(float seconds) { delay = seconds; return *this; }
  Tween& setRealTime(bool value) { realTime = value; return *this; }
  Tween& setLoopCount(int runs) { loopCount = runs; return *this; }

  // This step's time from the real-time clock (seconds since the world started): the elapsed
  // time joins an accumulator, whole milliseconds (halves to even) are taken out, the step is
  // capped at one second.
  float realStep(double realTimeNow);
  // One frame with `dt` seconds: delay, start, progress, end. False once the tween is over.
  bool advance(float dt);

  bool finished() const { return finished_; }
  void stop() { finished_ = true; }  // ends without applying anything more

 private:
  void begin();
  void apply(const glm::vec3& value);

  double lastRealTime_;       // real-time clock at the previous step, seconds
  double accumulator_ = 0;    // real seconds not yet handed out as whole milliseconds
  bool finished_ = false;
};

// Sets the opacity the tween drives on `target`; false when it has nothing to carry one.
bool setTweenOpacity(engine::Entity& target, float alpha);
// The mesh-material fallback of setTweenOpacity. Does nothing (returns false) until the
// rendering module with materials is part of the engine.
bool setMaterialsAlpha(engine::Entity& target, float alpha);

}  // namespace kestrune
