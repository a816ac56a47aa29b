#pragma once
// Watches a simulated match through its afterFrame hook and lists every broken invariant:
// positions that stop being finite (checked every frame), bullets that leave the pool's books
// (checked every few hundred frames and at the end), kill credits against the destructions of
// driven robots (frame by frame), and at the end the result against the final table. Shared by the quick simulation tests and the 50-match integration run.
#include <cmath>
#include <map>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "battle/zoneScript.h"
#include "battle/ObjectPool.h"
#include "battle/PooledCopy.h"
#include "combat/bulletController.h"
#include "content/ArenaContent.h"
#include "content/Simulation.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "frontend/UIDialogBattleResult.h"

namespace kestrune::content {

class MatchAudit {
 public:
  static constexpr int kPoolCheckEvery = 250;  // frames
  static constexpr const char* kPlayerName = "Player";  // preferences stay in memory

  // Hooks this audit into a simulation (replacing its afterFrame).
  void attach(SimulationOptions& options) {
    options.afterFrame = [this](engine::World& world, int frame) { afterFrame(world, frame); };
  }

  void afterFrame(engine::World& world, int frame) {
    if (frame == 1) {
      reset();
      // Every robot there is, driven or idle, is in place after the drop-in's frame.
      for (const char* tag : {"robot", "itembot"}) {
        for (engine::Entity* robot : world.findAllWithTag(tag)) watched_.push_back({robot, robot->get<healthScript>()});
      }
    }
    if (const gameConfigs* configs = gameConfigs::ins.get()) {
      const engine::Entity* player = configs->playerBot.get();
      if (const robotController* rc = player ? player->get<robotController>() : nullptr) playerNames_.insert(rc->robotName);
    }
    int destroyedNow = 0;
    int destroyedInsideZoneNow = 0;
    for (Watched& w : watched_) {
      if (w.gone) continue;
      if (!w.robot) {
        w.gone = true;
        // Robots of one template share its name; the table updates a name eliminated again in
        // place with the total of the last robot under it, which may be 0.
        // Idle robots are entered too when they are destroyed.
        if (!w.name.empty() && !eliminatedNames_.insert(w.name).second) sharedNames_.insert(w.name);
        if (w.driven) ++destroyedNow;
        if (w.drivenInsideZone) ++destroyedInsideZoneNow;
        continue;
      }
      if (!finite(w.robot->transform().position())) fault(frame, w.robot->name() + " at a position that is not finite");
      const healthScript* hs = w.health.get();
      w.driven = hs && hs->robotRC && hs->robotRC->botstate != robotState::non && w.robot->compareTag("robot");
      if (hs && hs->robotRC) w.name = hs->robotRC->robotName;
      // A robot that steps out of the zone burns in that same frame, so one left with less than a
      // frame's burn may still go down to the zone although it was inside a frame ago.
      const zoneScript* zone = hs ? hs->zoneInUse() : nullptr;
      const float frameBurn = zone ? zone->zoneDamage * world.time().delta() : 0.0f;
      w.drivenInsideZone = w.driven && hs->isinSafe && hs->health > frameBurn;
    }
    destroyedDriven_ += destroyedNow;
    // A lethal hit is credited in the physics step and the victim is destroyed in the same
    // frame's update, so credits and destructions meet frame by frame.
    const int kills = killsInTables();
    const int creditedNow = kills - lastKills_;
    lastKills_ = kills;
    if (creditedNow > 0 && destroyedNow == 0) {
      fault(frame, std::to_string(creditedNow) + " kills credited without a driven robot destroyed");
    }
    // Inside the safe zone nothing burns: a driven robot destroyed there was shot, and credited
    // unless the bullet's shooter was destroyed while it flew.
    // A kill by a body whose name the tables do not know yet (a captured idle robot's) only
    // registers that name and is lost, so a name new to the tables may stand for one kill.
    const gameConfigs* configs = gameConfigs::ins.get();
    const int registered = configs ? int(configs->inGameTable.size()) : 0;
    const int newNames = std::max(0, registered - lastRegistered_);
    lastRegistered_ = registered;
    if (destroyedInsideZoneNow > creditedNow + orphans_ + newNames) {
      fault(frame, std::to_string(destroyedInsideZoneNow) + " robots destroyed inside the zone but " +
                       std::to_string(creditedNow) + " kills credited (" + std::to_string(orphans_) +
                       " bullets of destroyed shooters in flight, " + std::to_string(newNames) + " names new to the tables)");
    }
    orphans_ = 0;
    for (const bulletController* bullet : world.findObjectsOfType<bulletController>()) {
      if (!bullet->isFlying()) continue;
      if (!bullet->myrobot) ++orphans_;
      if (crossedAWallBelowItsTop(*bullet)) fault(frame, "a bullet flew through an arena wall");
    }
    // Each elimination credits at most one kill, however many bullets land before the removal.
    if (creditedNow > destroyedNow) {
      fault(frame, std::to_string(creditedNow) + " kills credited for " + std::to_string(destroyedNow) +
                       " driven robots destroyed");
    }
    const UIDialogBattleResult* dialog = world.findObjectOfType<UIDialogBattleResult>(true);
    const bool ended = dialog && dialog->result().placed > 0;
    if (frame % kPoolCheckEvery == 0 || ended) checkPool(world, frame);
    if (ended && !endSeen_) {
      endSeen_ = true;
      takeTotals();
    }
  }

  // Checks against the record of the match that was watched; appends what is wrong.
  std::vector<std::string> verdict(const MatchRecord& record) const {
    std::vector<std::string> faults = faults_;
    auto expect = [&faults](bool ok, const std::string& what) {
      if (!ok) faults.push_back(what);
    };
    expect(record.ended && !record.capped, "the match did not end within the frame cap");
    if (!record.ended) return faults;
    expect(endSeen_, "the audit never saw the end");
    if (record.won) {
      expect(record.placement == 1 && record.survivors == 1, "a win is placement 1 with the player alone");
    } else {
      expect(record.placement >= 2 && record.placement <= record.robots, "a loss places the player from 2 to robots");
      expect(record.survivors == record.placement - 1, "the placement counts the survivors");
    }
    expect(!record.endTable.empty() && !record.winner.empty(), "a finished match has a final table and its first row");
    std::set<std::string> names;
    for (const EliminationEntry& entry : record.endTable) {
      names.insert(entry.name);
      if (!sharedNames_.count(entry.name)) expect(entry.kills >= 1, entry.name + " is in the table with fewer than 1");
    }
    expect(names.size() == record.endTable.size(), "a name is in the final table twice");
    if (playerNames_.size() <= 1) {
      expect(record.kills == playerKills_, "the player's kills " + std::to_string(record.kills) +
                                               " differ from the table's " + std::to_string(playerKills_));
    } else {
      // The tables credit a body's name, and a captured body keeps its own: the player's kills in
      // a captured body are under that body's name, where the first one only registers the name.
      const int others = int(playerNames_.size()) - 1;
      expect(record.kills >= playerKills_ && record.kills <= playerNameKills_ + others,
             "the player's kills " + std::to_string(record.kills) + " are not those of the names it drove (" +
                 std::to_string(playerNameKills_) + " in the tables, up to " + std::to_string(others) +
                 " lost to new names)");
    }
    expect(record.damage >= 0 && std::isfinite(record.damage), "the player's damage is not a finite total >= 0");
    return faults;
  }

  int totalKills() const { return totalKills_; }
  int destroyedDriven() const { return destroyedDriven_; }
  int bulletCopies() const { return bulletCopies_; }

 private:
  static bool finite(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

  void reset() { *this = MatchAudit(); }

  void fault(int frame, const std::string& what) {
    if (faults_.size() < 10) faults_.push_back("frame " + std::to_string(frame) + ": " + what);
  }

  void checkPool(engine::World& world, int frame) {
    ObjectPool& pool = ObjectPool::current(world);
    const std::vector<bulletController*> bullets = world.findObjectsOfType<bulletController>(true);
    std::set<const engine::Template*> templates;
    size_t idle = 0;
    for (bulletController* bullet : bullets) {
      engine::Entity& copy = bullet->entity();
      const PooledCopy* mark = copy.get<PooledCopy>();
      if (!mark) {
        fault(frame, "a bullet that did not come from the pool");
        continue;
      }
      templates.insert(copy.sourceTemplate());
      if (copy.activeInHierarchy()) {
        if (!mark->out) fault(frame, "an active bullet the pool counts as parked");
        if (!finite(copy.transform().position())) fault(frame, "a bullet at a position that is not finite");
      } else {
        ++idle;
        if (mark->out) fault(frame, "an inactive bullet the pool counts as out");
        if (copy.parent() != &pool.entity()) fault(frame, "an inactive bullet outside the pool");
      }
    }
    size_t parked = 0;
    for (const engine::Template* tmpl : templates) parked += pool.parkedCount(*tmpl);
    if (parked != idle) fault(frame, std::to_string(idle) + " idle bullets but " + std::to_string(parked) + " parked");
    // The pool only makes a copy when none is parked and never destroys one: a lost bullet
    // shows as a smaller count.
    if (int(bullets.size()) < bulletCopies_) {
      fault(frame, "bullet copies fell from " + std::to_string(bulletCopies_) + " to " + std::to_string(bullets.size()));
    }
    bulletCopies_ = int(bullets.size());
  }

  // A bullet beyond a wall flies straight: where its line meets the wall's faces tells whether
  // it went over the wall (fired from high up) or through it.
  static bool crossedAWallBelowItsTop(const bulletController& bullet) {
    const ArenaData& arena = arenaData();
    const glm::vec3 p = bullet.transform().position();
    const glm::vec3 d = bullet.transform().forward();
    constexpr float kClearance = 0.5f;  // world units: a bullet grazing the top may touch it
    for (int axis : {0, 2}) {
      float inner = 0, outer = 0;
      if (p[axis] < -arena.wallThickness) {
        inner = 0;
        outer = -arena.wallThickness;
      } else if (p[axis] > arena.arenaSize + arena.wallThickness) {
        inner = arena.arenaSize;
        outer = arena.arenaSize + arena.wallThickness;
      } else {
        continue;
      }
      if (std::abs(d[axis]) < 1e-6f) continue;
      for (float face : {inner, outer}) {
        const float back = (p[axis] - face) / d[axis];  // distance flown since that face
        if (back < 0) continue;
        if (p.y - d.y * back < arena.wallHeight - kClearance) return true;
      }
    }
    return false;
  }

  static int killsInTables() {
    const gameConfigs* configs = gameConfigs::ins.get();
    int total = 0;
    if (configs) {
      for (size_t i = 0; i < configs->endkills.size(); ++i) total += configs->endkills.at(i).second;
    }
    return total;
  }

  void takeTotals() {
    const gameConfigs* configs = gameConfigs::ins.get();
    if (!configs) return;
    totalKills_ = killsInTables();
    if (const int* kills = configs->endkills.find(kPlayerName)) playerKills_ = *kills;
    playerNameKills_ = 0;
    for (const std::string& name : playerNames_) {
      if (const int* kills = configs->endkills.find(name)) playerNameKills_ += *kills;
    }
  }

  std::vector<std::string> faults_;
  struct Watched {
    engine::Ref<engine::Entity> robot;
    engine::Ref<healthScript> health;
    bool driven = false;            // last frame: tagged "robot" with a driver
    bool drivenInsideZone = false;  // last frame: driven, inside the safe zone, alive
    bool gone = false;
    std::string name;  // last frame's robotName
  };
  std::vector<Watched> watched_;
  std::set<std::string> eliminatedNames_;
  std::set<std::string> sharedNames_;  // names eliminated more than once
  int lastKills_ = 0;
  int lastRegistered_ = 0;  // names in the in-game table after the last frame
  int orphans_ = 0;  // flying bullets whose shooter is gone, after the last frame
  int destroyedDriven_ = 0;
  int bulletCopies_ = 0;
  int totalKills_ = 0;
  int playerKills_ = 0;
  int playerNameKills_ = 0;                // the final kills of every name the player's robot had
  std::set<std::string> playerNames_;      // the names of the bodies the player drove
  bool endSeen_ = false;
};

}  // namespace kestrune::content
