#include "content/Simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include <nlohmann/json.hpp>

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "content/BattleRun.h"
#include "content/BattleScene.h"
#include "content/Replay.h"
#include "content/StateHash.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "frontend/UIDialogBattleResult.h"

namespace kestrune::content {
namespace {

constexpr int kLevelSampleFrames = 5;

// Milliseconds are plenty for the figures and keep the printed number short and exact.
double toMilli(double v) { return std::round(v * 1000.0) / 1000.0; }

// The highest level of any robot standing now, driven or idle: levels never fall, but robots
// vanish, so the match's highest level is the highest seen in any frame.
// `robots` is a buffer kept by the caller: the level is sampled many times a second.
int highestLevel(engine::World& world, std::vector<engine::Entity*>& robots) {
  int highest = 0;
  for (const char* tag : {"robot", "itembot"}) {
    world.findAllWithTag(tag, robots);
    for (const engine::Entity* robot : robots) {
      if (const robotController* rc = robot->get<robotController>()) highest = std::max(highest, rc->curLevel);
    }
  }
  return highest;
}

// The level of the robot the final table shows as #1: the player's current body after a win,
// otherwise the standing robot of that name.
int levelOfWinner(engine::World& world, const MatchRecord& record) {
  if (record.won && gameConfigs::ins && gameConfigs::ins->playerBot) {
    if (const robotController* rc = gameConfigs::ins->playerBot->get<robotController>()) return rc->curLevel;
  }
  for (const engine::Entity* robot : world.findAllWithTag("robot")) {
    const robotController* rc = robot->get<robotController>();
    if (rc && rc->robotName == record.winner) return rc->curLevel;
  }
  return 0;
}

// Everything the record takes from the world, once the match is decided or given up.
void takeEnd(engine::World& world, const UIDialogBattleResult* dialog, MatchRecord& record) {
  record.frames = world.time().frameCount();
  record.simulatedSeconds = toMilli(world.time().time());
  record.finalHash = stateHash(world);
  if (gameConfigs* configs = gameConfigs::ins.get()) {
    for (size_t i = 0; i < configs->endTable.size(); ++i) {
      const auto& [name, kills] = configs->endTable.at(i);
      record.endTable.push_back({name, kills});
    }
  }
  if (dialog && dialog->result().placed > 0) {
    const BattleOutcome& outcome = dialog->result();
    record.ended = true;
    record.won = outcome.won;
    record.placement = outcome.placed;
    record.survivors = outcome.won ? 1 : outcome.placed - 1;
    record.kills = outcome.kills;
    record.damage = outcome.damage;
    record.experience = outcome.xp;
    // The row the result dialog shows as #1.
    if (!record.endTable.empty()) record.winner = record.endTable.back().name;
    record.winnerLevel = levelOfWinner(world, record);
  } else {
    record.capped = true;
  }
}

}  // namespace

uint64_t matchSeed(uint64_t seed, int index) { return seed + uint64_t(index); }

MatchRecord playMatch(const SimulationOptions& options, int index) {
  MatchRecord record;
  record.match = index;
  record.seed = matchSeed(options.seed, index);
  BattleRunOptions run;
  run.seed = record.seed;
  run.frames = options.frameCap;
  run.autopilot = options.autopilot;
  run.pressStart = options.pressStart;
  BattleSetup setup = options.setup ? *options.setup : battleSetup();
  if (options.robots > 0) setup.computerRobots = options.robots - 1;
  if (!setup.difficulty) setup.difficulty = options.difficulty;
  run.setup = setup;
  run.beforeLoad = options.beforeLoad;
  run.beforeFrame = options.beforeFrame;
  std::optional<ReplayRecorder> recorder;
  if (!options.recordDir.empty()) recorder.emplace(setup.computerRobots + 1, *setup.difficulty, options.autopilot);
  engine::Ref<UIDialogBattleResult> dialog;
  std::vector<engine::Entity*> robots;
  run.afterFrame = [&](engine::World& world, int frame) {
    if (frame == 1) record.robots = int(world.findAllWithTag("robot").size());  // the drop-in is done
    // Every tenth of a second is plenty: a level is reached and kept for longer than that.
    if (frame % kLevelSampleFrames == 0) record.maxLevel = std::max(record.maxLevel, highestLevel(world, robots));
    if (options.hashEvery > 0 && frame % options.hashEvery == 0) record.stateHashes.emplace_back(frame, stateHash(world));
    if (recorder) recorder->afterFrame(world, kFrameSeconds);
    if (options.afterFrame) options.afterFrame(world, frame);
  };
  run.stopAfterFrame = [&](engine::World& world, int frame) {
    if (!dialog) dialog = world.findObjectOfType<UIDialogBattleResult>(true);
    // The dialog's figures are set once, by the end check that decides the match.
    const bool ended = dialog && dialog->result().placed > 0;
    if (ended || frame == options.frameCap) takeEnd(world, dialog.get(), record);
    return ended;
  };
  runBattle(run);
  if (recorder) recorder->save(record, options.recordDir);
  return record;
}

std::string toJson(const MatchRecord& record) {
  nlohmann::ordered_json json;
  json["match"] = record.match;
  json["seed"] = record.seed;
  json["robots"] = record.robots;
  json["ended"] = record.ended;
  json["capped"] = record.capped;
  json["won"] = record.won;
  json["placement"] = record.ended ? nlohmann::ordered_json(record.placement) : nlohmann::ordered_json();
  json["winner"] = record.ended ? nlohmann::ordered_json(record.winner) : nlohmann::ordered_json();
  json["survivors"] = record.survivors;
  json["kills"] = record.kills;
  json["damage"] = toMilli(record.damage);
  json["experience"] = record.experience;
  json["maxLevel"] = record.maxLevel;
  json["winnerLevel"] = record.ended ? nlohmann::ordered_json(record.winnerLevel) : nlohmann::ordered_json();
  json["simulatedSeconds"] = record.simulatedSeconds;
  json["frames"] = record.frames;
  nlohmann::ordered_json table = nlohmann::ordered_json::array();
  for (const EliminationEntry& entry : record.endTable) {
    nlohmann::ordered_json row;
    row["name"] = entry.name;
    row["kills"] = entry.kills;
    table.push_back(std::move(row));
  }
  json["endTable"] = std::move(table);
  char hash[19];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(record.finalHash));
  json["stateHash"] = hash;
  // Names come from the preferences too: bytes that are not UTF-8 are replaced, never fatal.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void runSimulation(const SimulationOptions& options, std::ostream& out,
                   const std::function<void(int done, int total)>& progress) {
  if (progress) progress(0, options.matches);
  for (int i = 0; i < options.matches; ++i) {
    out << toJson(playMatch(options, i)) << '\n';
    out.flush();  // a long series shows its matches as they finish
    if (progress) progress(i + 1, options.matches);
  }
}

}  // namespace kestrune::content
