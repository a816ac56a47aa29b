#pragma once
// Who destroyed whom in the battle, in the order robots fell: what the kill feed shows and whom
// the camera follows when the player watches after falling. It only listens: the match plays the
// same with or without it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"
#include "engine/core/Ref.h"

namespace kestrune {

struct Elimination {
  std::string victim;                 // robot name as the tables hold it
  std::string killer;                 // empty: the zone (or nothing that fired) ended it
  engine::Ref<engine::Entity> killerRobot;  // unset once that robot is gone too
  double time = 0;                    // game seconds
};

class eliminationLog : public engine::Component {
 public:
  static engine::Ref<eliminationLog> ins;  // the battle's log, set on creation

  void onCreate() override { ins = this; }

  // The hit that ended `victim` came from `killer` (the robot that fired).
  static void noteKill(engine::Entity& killer, const std::string& killerName, const std::string& victim);
  // `victim` is gone; its entry takes the killer noted for it, if any.
  static void noteElimination(const std::string& victim, double time);

  const std::vector<Elimination>& entries() const { return entries_; }
  // The entry of a robot name, null when it has not fallen.
  const Elimination* of(const std::string& victim) const;

 private:
  struct PendingKill {
    std::string victim;
    std::string killer;
    engine::Ref<engine::Entity> robot;
  };
  std::vector<PendingKill> pending_;
  std::vector<Elimination> entries_;
};

// A robot's name as players read it: a computer robot's nickname without its "-number" suffix
// (a view into `name`).
std::string_view shownRobotName(std::string_view name);

}  // namespace kestrune
