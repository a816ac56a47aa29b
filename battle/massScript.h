#pragma once
// One unit of scrap mass. Once it has met a trigger volume (a robot's collection volume) it
// flies to that volume's object, shrinking as it goes, and a robot that it then touches consumes
// it. Thrown-off parts and burst pieces become collectable only after the collect delay.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"

namespace kestrune {

class massScript : public engine::Component {
 public:
  static constexpr float kPieceSpeed = 1.2f;     // world units per physics step
  static constexpr float kEndSize = 0.2f;        // local scale the piece shrinks toward, per axis
  static constexpr float kShrinkRate = 0.2f;     // most the scale vector changes in one physics step
  static constexpr double kCollectDelay = 1.5;   // seconds before the piece moves to the "mass" layer

  engine::Ref<engine::RigidBody> myrb;   // the piece's own physics body

  // The target the piece flies to; null until it meets a trigger (or once the target is gone).
  engine::Entity* robot() const { return robot_.get(); }
  // Makes the piece fly to the target from the next physics step on.
  void attractTo(engine::Entity& target);

  void onCreate() override;
  void onPhysicsStep() override;
  void onTriggerBegin(engine::Collider& other) override;
  void onContactBegin(const engine::Contact& contact) override;
  void onContactStay(const engine::Contact& contact) override;

  // The collect-delay routine: after kCollectDelay seconds the piece joins the "mass" layer.
  // The caller starts it (startRoutine(piece.domases())).
  engine::Routine domases();
  // Starts the collect-delay routine; offered to scene events.
  void changeToMass();

 private:
  // Consumed by a robot it touches once it has been attracted: adds one unit to that robot.
  void consumeBy(const engine::Contact& contact);

  engine::Ref<engine::Entity> robot_;
};

}  // namespace kestrune
